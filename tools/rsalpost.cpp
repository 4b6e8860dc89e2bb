// rsalpost: posts a crew worksheet line's material to the inventory, or reverses it, on a data
// folder, as a worksheet form would (no form of this system posts).
//
//   rsalpost FOLDER post|reverse LINE [FIELD=VALUE ...]
//
// FOLDER is the data location holding rm3det, rm3head, rsal and raw; LINE is the record number
// of the rm3det line. FIELD=VALUE edits the line first (a date as YYYYMMDD), as the user would
// on the form: "post" then reverses what the line as stored posted and posts it as edited,
// "reverse" reverses what the line as stored posted. The edits are saved with the line when the
// run succeeds. The header is the rm3head row of the line's worksheet number (recnum).
// Messages go to standard error; the exit status is 0 on success, 1 when nothing was written.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "resources/rsalpost.h"
#include "runtime/notifier.h"
#include "runtime/session.h"
#include "xbase/error.h"

namespace {

class ErrNotifier : public runtime::Notifier {
 public:
  void wait(const std::string& text, runtime::WaitKind, int) override { std::cerr << text << "\n"; }
  void clearWait() override {}
  runtime::Answer message(const std::string& text, const std::string&, runtime::Icon,
                          runtime::Buttons) override {
    std::cerr << text << "\n";
    return runtime::Answer::Ok;
  }
  void bell(runtime::BellSound) override {}
};

int usage() {
  std::fputs("usage: rsalpost FOLDER post|reverse LINE [FIELD=VALUE ...]\n", stderr);
  return 2;
}

xbase::Value valueFor(const xbase::Cursor& c, int field, const std::string& text) {
  switch (c.table().field(field).type) {
    case 'N':
    case 'F':
    case 'B':
    case 'Y':
    case 'I': {
      std::optional<xbase::Decimal> d = xbase::Decimal::parse(text);
      if (!d) throw xbase::error(xbase::errc::value, "Not a number: " + text);
      return xbase::Value::number(*d);
    }
    case 'D':
      if (text.size() != 8) throw xbase::error(xbase::errc::value, "Not a date (YYYYMMDD): " + text);
      return xbase::Value::date(xbase::julianFromDtos(text));
    default:
      return xbase::Value::character(text);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return usage();
  const std::string folder = argv[1], what = argv[2];
  if (what != "post" && what != "reverse") return usage();
  ErrNotifier say;
  runtime::Session session(say);
  try {
    std::string cfi = folder;
    if (!cfi.empty() && cfi.back() != '/' && cfi.back() != '\\') cfi += '/';
    session.setText("cfsysdrv", "");
    session.setText("cfsysdir", "");
    session.setText("cfi", cfi);
    xbase::DataSession& data = session.defaultData();
    auto open = [&](const char* name) -> xbase::Cursor& {
      const std::string path = runtime::Session::findFile(session.dataFolder(), std::string(name) + ".dbf");
      if (path.empty()) throw xbase::error(xbase::errc::not_found, std::string(name) + ".dbf is not in " + folder);
      return data.open(path, name);
    };
    xbase::Cursor& line = open("rm3det");
    xbase::Cursor& head = open("rm3head");
    open("rsal");
    open("raw");
    const long recno = std::stol(argv[3]);
    if (!line.go(recno) || line.deleted())
      throw xbase::error(xbase::errc::not_found, "rm3det has no line " + std::string(argv[3]));
    const xbase::Value worksheet = line.get("recnum");
    if (!head.locate([&](const xbase::Cursor& h) { return h.get("recnum") == worksheet; }))
      throw xbase::error(xbase::errc::not_found, "rm3head has no worksheet for line " + std::string(argv[3]));
    line.setBuffering(xbase::Buffering::OptimisticRow);
    for (int i = 4; i < argc; ++i) {
      const std::string edit = argv[i];
      const size_t eq = edit.find('=');
      const int f = eq == std::string::npos ? -1 : line.fieldIndex(edit.substr(0, eq));
      if (f < 0) throw xbase::error(xbase::errc::invalid, "Not a field of rm3det: " + edit);
      line.replace(f, valueFor(line, f, edit.substr(eq + 1)));
    }
    const bool ok = what == "post" ? resources::addrsal(session, data) : resources::delrsal(session, data);
    if (!ok) {
      line.tableRevert(true);
      return 1;
    }
    if (line.hasPending() && !line.tableUpdate(true, false).ok)
      throw xbase::error(xbase::errc::io, "The line was posted but its edits could not be saved.");
    data.closeAll();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
}
