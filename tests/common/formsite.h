// A site for the tests of forms and of the rules beneath them: a temporary folder with a DATA
// folder as the data location, a session over it with a recording notifier, and tables made
// from the catalogue with rows. No widgets: window-free tests use it as it stands.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/catalog.h"
#include "runtime/dataenv.h"
#include "runtime/notifier.h"
#include "runtime/session.h"
#include "xbase/cdx_index.h"
#include "xbase/table.h"
#include "xbase/test_util.h"

namespace formtest {

using Row = std::map<std::string, xbase::Value>;

inline xbase::Value text(const std::string& s) { return xbase::Value::character(s); }
inline xbase::Value num(const std::string& s) { return xbase::Value::number(*xbase::Decimal::parse(s)); }

struct Site {
  testutil::TempDir dir;
  runtime::RecordingNotifier notifier;
  runtime::Session session{notifier, dir.path()};

  Site() {
    std::filesystem::create_directories(data());
    session.setText("cfsysdrv", "");
    session.setText("cfi", "DATA\\");
    session.setText("popfield1", " ");
  }
  std::string data() const { return dir.path() + "/DATA"; }
  std::string path(const std::string& table) const { return data() + "/" + table + ".dbf"; }
  runtime::FormEnv env(xbase::DataSession* caller = nullptr) { return {&session, "Test Caption", caller}; }

  // Makes the catalogue's table `name` in the data location with these rows.
  void table(const std::string& name, const std::vector<Row>& rows = {}) {
    const data::TableDef* def = data::findTable(name);
    ASSERT_NE(def, nullptr) << name;
    auto t = xbase::Table::create(path(name), def->fields);
    for (const data::TagDef& g : def->tags)
      t->index().createTag({g.name, g.key, g.forExpr, g.descending, g.unique, g.candidate});
    for (const Row& r : rows) {
      auto rec = t->blankRecord();
      for (const auto& [f, v] : r) t->set(rec, t->fieldIndex(f), v);
      t->append(rec);
    }
    t->close();
  }
  // Another user's handle on a table (its own locks, as another program's).
  std::unique_ptr<xbase::Table> other(const std::string& name) { return xbase::Table::open(path(name)); }
  std::string field(const std::string& table, uint32_t recno, const std::string& field) {
    auto t = other(table);
    xbase::Value v = t->get(recno, t->fieldIndex(field));
    return v.type() == xbase::Value::Type::Character ? v.str() : v.toText();
  }
};

}  // namespace formtest
