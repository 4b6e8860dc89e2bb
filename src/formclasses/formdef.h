// A form as a definition: its tables, its pages, the fields, frames and grids of each page, and
// its buttons. FormLayout lays a definition out with Qt layout managers, so a page reads as a
// table of fields: each field is a caption and its control on one row, in the order given.
// Forms built on qfform, qfframe or rptform take a definition and add only the behaviour of
// their own (hooks); pixel positions are never part of a definition.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "formclasses/binding.h"
#include "formclasses/boundgrid.h"
#include "formclasses/masks.h"
#include "runtime/dataenv.h"

namespace formclasses {

// What the lookup key (F5, which F10 types) or the second lookup key (F6) does on a form or a
// field: nothing of the form's own (the key goes on to the control), nothing at all (the key is
// swallowed), or the named dispatcher with the active control's name in popfield1.
struct LookupBehaviour {
  enum class Mode { None, Swallowed, Dispatcher };
  Mode mode = Mode::None;
  std::string dispatcher;            // "zuvlpop"
  bool ignoreWhileBrowsing = false;  // nothing while the form is not adding or editing
  bool textBoxOnly = false;          // "Place cursor in textbox first" outside a text box

  static LookupBehaviour swallowed() { return {Mode::Swallowed, {}, false, false}; }
  static LookupBehaviour dispatch(std::string name, bool ignoreWhileBrowsing = false, bool textBoxOnly = false) {
    return {Mode::Dispatcher, std::move(name), ignoreWhileBrowsing, textBoxOnly};
  }
};

struct ButtonDef {
  std::string name;  // object name ("confirm")
  QString caption;   // with its access key ("&Confirm")
};

struct FieldDef {
  enum class Kind { Text, Memo, Combo, Check };

  // The control source ("projtype.type", "m.bproject"). With `bound` false the control is a
  // plain widget that the form fills and reads itself; the source then only names it.
  ControlSource source;
  QString caption;  // "TYPE:"; empty: the control stands alone
  EntryRules rules;
  Kind kind = Kind::Text;
  QString status;                // the status bar text while the control has the focus or the pointer
  bool bound = true;
  bool readOnly = false;         // shown only, and skipped by Tab
  int chars = 0;                 // width in characters; 0: from the mask, else the field's width
  QStringList choices;           // the drop-down list of a combo box (stored as shown)
  QStringList stored;            // what each choice stores, when not the text shown
  QString after;                 // a description after the control
  ButtonDef beside;              // a button beside the control (empty name: none)
  std::string name;              // object name; empty: the source's field or variable
  std::vector<LookupBehaviour> lookups;  // [0] F5, [1] F6 on this field; empty: the form's

  std::string objectName() const;
};

// A titled frame of fields within a page, with an optional line of guidance under its title.
struct FrameDef {
  std::string name;
  QString title;
  QString hint;
  std::vector<FieldDef> fields;
};

// A grid: columns over a cursor, and the entries of its shortcut menu (choosing entry n, from
// 1, calls the form's grid hook with n).
struct GridDef {
  std::string name;
  std::string recordSource;  // the alias of the cursor
  std::vector<BoundGrid::Column> columns;
  QStringList popup;
  // Makes the grid of a class of its own (its columns and menu its class's); empty: a BoundGrid
  // of the columns above.
  std::function<BoundGrid*(QWidget* parent)> make;
};

// A note: a line of text on the page, as a label (a line that may change is filled by the form).
struct NoteDef {
  std::string name;
  QString text;
};

using PageItem = std::variant<FieldDef, FrameDef, GridDef, NoteDef>;

struct PageDef {
  QString caption;  // the page's tab ("Work Order"); a form of one page shows none
  std::vector<PageItem> items;
};

struct FormDef {
  std::string name;   // the form's object name ("projtype")
  QString caption;    // the window caption ("PROJTYPE")
  QString title;      // Label1
  std::vector<runtime::TableSpec> tables;
  std::string mainAlias;  // the table of the record button set; empty: the form has no set
  std::vector<PageDef> pages;
  std::vector<ButtonDef> buttons;  // the form's own buttons, in a row under the pages
  LookupBehaviour lookup, secondLookup;

  // The first page's items (a form of one page).
  std::vector<PageItem>& items();
};

}  // namespace formclasses
