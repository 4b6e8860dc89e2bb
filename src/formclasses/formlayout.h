// Lays a form definition out with Qt layout managers. A page becomes a grid of rows: the
// caption right-aligned in the first column, the control in the second at the width of its
// contents, and what stands after or beside it in the third. Single-line controls keep their
// height when the window grows; memos and grids take the room there is; a page without either
// keeps its rows at the top. The layout gives every window a size at which each control and
// caption shows whole, whatever the font and the screen's scale.
#pragma once

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "formclasses/formdef.h"

class QKeyEvent;

namespace formclasses {

class FormCore;


class FormLayout {
 public:
  // `core` binds the bound fields into its form; without one every field is a plain widget.
  explicit FormLayout(FormCore* core = nullptr) : core_(core) {}

  // Makes the items' widgets on `page` and returns the page's grid (set as its layout).
  QGridLayout* layPage(QWidget* page, const std::vector<PageItem>& items);
  // Makes the buttons on `parent` in a row, to the right; returns the row (not yet placed).
  QHBoxLayout* buttonRow(QWidget* parent, const std::vector<ButtonDef>& buttons);

  // A widget made here by its object name (fields, buttons, frames, grids, notes); nullptr
  // when there is none.
  QWidget* widget(const std::string& name) const;
  template <class W>
  W* get(const std::string& name) const {
    return qobject_cast<W*>(widget(name));
  }
  QPushButton* button(const std::string& name) const { return get<QPushButton>(name); }
  // The caption label of a field by the field's object name.
  QLabel* caption(const std::string& name) const;
  // The fields in the order laid out, with their controls.
  struct Placed {
    FieldDef def;
    QWidget* control;
    QLabel* caption;
  };
  const std::vector<Placed>& fields() const { return fields_; }
  // The definition of the field whose control `w` is or is a part of; nullptr for none.
  const FieldDef* fieldOf(const QWidget* w) const;
  // Whether some page holds a memo or a grid (the window may then grow in height).
  bool grows() const { return grows_; }

  // A grid's shortcut menu: entry `item` (from 1) of the grid named `grid` was chosen.
  std::function<void(const std::string& grid, int item)> gridPop;

  // The width of a single-line control for `chars` characters in its font.
  static int textWidth(const QWidget* control, int chars);

 private:
  QWidget* makeControl(QWidget* parent, const FieldDef& f);
  void layField(QWidget* parent, QGridLayout* grid, int row, const FieldDef& f);
  int charsOf(const FieldDef& f) const;
  void keep(const std::string& name, QWidget* w);

  FormCore* core_;
  std::map<std::string, QWidget*> widgets_;
  std::map<std::string, QLabel*> captions_;
  std::vector<Placed> fields_;
  bool grows_ = false;
};

// Lays out a form of one page: its title label, the definition's first page and its buttons in
// a column on `form`.
void layOneColumn(QWidget* form, QLabel* title, FormLayout& laid, const FormDef& def);
// Lays out a form whose pages stand side by side: its title label, the definition's pages as
// columns ("Column1", ...) and its buttons under them.
void layColumns(QWidget* form, QLabel* title, FormLayout& laid, const FormDef& def);

// The lookup keys of a form made from a definition: the behaviour for key F5 or F6 of the
// field that has the focus, else the form's. True when the key was the form's to take.
bool definitionLookupKey(QKeyEvent* e, const FormDef& def, const FormLayout& laid,
                         const std::function<void(const LookupBehaviour&)>& run);

// The size a laid-out window opens at: what its layout needs, and never less than `designed`.
QSize openingSize(QWidget* window, QSize designed = {});

}  // namespace formclasses
