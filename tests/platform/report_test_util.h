// Helpers of the report engine's tests: a small table of items with a related table of item
// types built in a temporary folder, a grouped layout over them, and readers for the files the
// engine writes (pdftotext and pdfinfo for PDF, python3's zipfile for .xlsx).
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "platform/report/document.h"
#include "platform/report/layout.h"
#include "xbase/session.h"
#include "xbase/table.h"

#include "common/command_output.h"

namespace rtest {

using testout::pdfText;
using testout::run;
using testout::shellQuoted;

inline std::vector<std::string> pdfPages(const std::string& path) {
  std::vector<std::string> pages;
  std::string text = pdfText(path), page;
  for (char c : text) {
    if (c == '\f') {
      pages.push_back(page);
      page.clear();
    } else {
      page += c;
    }
  }
  if (!page.empty()) pages.push_back(page);
  return pages;
}

inline std::string pdfInfo(const std::string& path, const std::string& key) {
  std::string info = run("pdfinfo " + shellQuoted(path) + " 2>/dev/null");
  size_t at = info.find(key + ":");
  if (at == std::string::npos) return {};
  size_t b = info.find_first_not_of(' ', at + key.size() + 1);
  return info.substr(b, info.find('\n', b) - b);
}

// The line of `text` that holds `needle`, or "" when none does.
inline std::string lineWith(const std::string& text, const std::string& needle) {
  size_t at = text.find(needle);
  if (at == std::string::npos) return {};
  size_t b = text.rfind('\n', at);
  b = b == std::string::npos ? 0 : b + 1;
  return text.substr(b, text.find('\n', at) - b);
}

// The first sheet of an .xlsx, one line per row: "A=text|B=12.5|..." (shared and inline strings),
// preceded by the sheet's name on a line of its own.
inline std::string xlsxRows(const std::string& path) {
  static const char* script = R"PY(
import re, sys, zipfile, xml.etree.ElementTree as ET
m = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
z = zipfile.ZipFile(sys.argv[1])
print(ET.fromstring(z.read('xl/workbook.xml')).find(m + 'sheets')[0].get('name'))
ss = []
if 'xl/sharedStrings.xml' in z.namelist():
    for si in ET.fromstring(z.read('xl/sharedStrings.xml')).findall(m + 'si'):
        ss.append(''.join(t.text or '' for t in si.iter(m + 't')))
sheet = ET.fromstring(z.read('xl/worksheets/sheet1.xml'))
for row in sheet.find(m + 'sheetData').findall(m + 'row'):
    cells = []
    for c in row.findall(m + 'c'):
        v = c.find(m + 'v')
        val = '' if v is None else v.text
        if c.get('t') == 's':
            val = ss[int(val)]
        elif c.get('t') == 'inlineStr':
            val = ''.join(t.text or '' for t in c.iter(m + 't'))
        cells.append(re.match('[A-Z]+', c.get('r')).group(0) + '=' + val)
    print('|'.join(cells))
)PY";
  std::string file = path + ".read.py";
  if (FILE* f = std::fopen(file.c_str(), "w")) {
    std::fputs(script, f);
    std::fclose(f);
  }
  std::string out = run("/usr/bin/python3 " + shellQuoted(file) + " " + shellQuoted(path) + " 2>&1");
  std::remove(file.c_str());
  return out;
}

// A page's primitives as text, one a line: kind, box and text.
inline std::string describe(const report::Page& page) {
  std::string out;
  for (const report::Primitive& p : page.items)
    out += std::to_string(int(p.kind)) + "@" + std::to_string(p.rect.x()) + "," + std::to_string(p.rect.y()) + "," +
           std::to_string(p.rect.width()) + "," + std::to_string(p.rect.height()) + ":" + p.text.toStdString() + "\n";
  return out;
}

inline xbase::Value num(const char* text) { return xbase::Value::number(*xbase::Decimal::parse(text)); }
inline xbase::Value chr(const char* text) { return xbase::Value::character(text); }
inline xbase::Value day(int y, int m, int d) { return xbase::Value::date(xbase::julianFromYmd(y, m, d)); }

struct Item {
  const char* type;
  int kind;  // record number of its type in types.dbf
  const char* descr;
  const char* qty;
  xbase::Value indate;
  const char* notes;
  bool deleted;
};

// items.dbf (type, kind, descr, qty, indate, notes memo) and types.dbf (tname) in `folder`.
inline void makeTables(const QString& folder, const std::vector<Item>& items) {
  std::string dir = folder.toStdString();
  using xbase::FieldDef;
  {
    auto t = xbase::Table::create(dir + "/types.dbf", {FieldDef::C("tname", 20)});
    for (const char* n : {"Aggregates", "Bridges", "Coatings"}) {
      auto r = t->blankRecord();
      t->set(r, 0, chr(n));
      t->append(r);
    }
  }
  auto t = xbase::Table::create(dir + "/items.dbf",
                                {FieldDef::C("type", 4), FieldDef::N("kind", 2), FieldDef::C("descr", 20),
                                 FieldDef::N("qty", 8, 2), FieldDef::D("indate"), FieldDef::M("notes")});
  for (const Item& it : items) {
    auto r = t->blankRecord();
    t->set(r, 0, chr(it.type));
    t->set(r, 1, xbase::Value::number(it.kind));
    t->set(r, 2, chr(it.descr));
    t->set(r, 3, num(it.qty));
    t->set(r, 4, it.indate);
    t->set(r, 5, chr(it.notes));
    uint32_t n = t->append(r);
    if (it.deleted) t->markDeleted(n, true);
  }
}

// The items in type order, each related to its type by record number.
inline xbase::Cursor& openItems(xbase::DataSession& s, const QString& folder) {
  xbase::Cursor& types = s.open(folder.toStdString() + "/types.dbf");
  xbase::Cursor& items = s.open(folder.toStdString() + "/items.dbf");
  items.setRelation(types, [](const xbase::Cursor& p) { return p.get("kind"); });
  s.select("items");
  return items;
}

// A landscape listing grouped by type: a page header with title, date, page n of m and the
// column headings, a header per type naming it through the relation, a footer with the
// type's sum and count, and a summary with the grand total.
// A folder of `count` items in the item listing: "Item n", quantities n % 17 + .25, types A, B
// and C split at `firstB` and `firstC` (a third each by default); with `memos` every 25th item
// has a note of 80 lines.
struct ItemSite {
  QTemporaryDir dir;
  std::deque<std::string> texts;  // the items point into it
  xbase::DataSession session;
  xbase::Cursor* items = nullptr;

  explicit ItemSite(int count, bool memos = false, int firstB = -1, int firstC = -1) {
    if (firstB < 0) firstB = count / 3;
    if (firstC < 0) firstC = 2 * count / 3;
    std::string longNote;
    for (int i = 1; i <= 80; ++i) longNote += "note line " + std::to_string(i) + "\r\n";
    std::vector<Item> rows;
    for (int i = 0; i < count; ++i) {
      const char* type = i < firstB ? "A" : i < firstC ? "B" : "C";
      const char* descr = texts.emplace_back("Item " + std::to_string(i + 1)).c_str();
      const char* qty = texts.emplace_back(std::to_string(i % 17) + ".25").c_str();
      const char* notes = texts.emplace_back(memos && i % 25 == 3 ? longNote : std::string()).c_str();
      rows.push_back({type, type[0] - 'A' + 1, descr, qty, day(2024, 1, 1 + i % 28), notes, false});
    }
    makeTables(dir.path(), rows);
    items = &openItems(session, dir.path());
  }
  std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
};

inline report::Layout itemLayout() {
  using report::Element;
  report::Layout l;
  l.name = "ItemList";
  l.title = "Item Listing";
  l.page.orientation = report::Orientation::Landscape;
  l.pageHeader.height = 50;
  l.pageHeader.elements = {
      Element::label("{title}", 0, 0, 720).center().bold().points(12),
      Element::label("Date: {date}", 0, 16, 200),
      Element::label("Page {page} of {pages}", 520, 16, 200).right(),
      Element::label("Description", 0, 34, 200).bold(),
      Element::label("Quantity", 220, 34, 80).right().bold(),
      Element::label("In Date", 320, 34, 80).bold(),
      Element::image("no-such-logo.png", 650, 0, 60, 30),  // missing: the space stays blank
  };
  report::Group g;
  g.name = "type";
  g.expression = "type";
  g.newPage = true;
  g.header.height = 16;
  g.header.elements = {Element::label("Type:", 0, 0, 40).bold(), Element::field("types.tname", 40, 0, 160).bold()};
  g.footer.height = 20;
  g.footer.elements = {
      Element::label("Total", 0, 2, 30), Element::field("type", 32, 2, 100),
      Element::field("qty", 220, 2, 80).right().format("99,999.99").total(report::Aggregate::Sum),
      Element::field("", 320, 2, 80).total(report::Aggregate::Count).named("count"),
  };
  l.groups.push_back(g);
  l.detail.height = 14;
  l.detail.elements = {
      Element::field("descr", 0, 0, 200),
      Element::field("qty", 220, 0, 80).right().format("99,999.99"),
      Element::field("indate", 320, 0, 80),
      Element::label("large", 420, 0, 40).when("qty > 10"),
  };
  l.summary.height = 20;
  l.summary.elements = {
      Element::label("Grand total", 0, 4, 200).bold(),
      Element::field("qty", 220, 4, 80).right().format("99,999.99").total(report::Aggregate::Sum),
  };
  l.pageFooter.height = 14;
  l.pageFooter.elements = {Element::label("ROADWORK", 0, 0, 200).points(7)};
  return l;
}

}  // namespace rtest
