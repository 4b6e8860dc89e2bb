// The coded option lists of the sibling modules' paper report forms (class library combos):
// township, options, sqlopt, account, cr87 and cr86. Each is a drop-down list over an option
// table whose rows carry the number of the paper form's box they belong to; on getting the
// focus a list narrows its table to the box of the field it is bound to, and on losing it
// removes the filter and selects the bound table again. account also completes typed text and
// offers to add a typed value that its table lacks.
#pragma once

#include <QComboBox>
#include <string>
#include <vector>

#include "formclasses/binding.h"

namespace xbase {
class DataSession;
}
namespace runtime {
class Notifier;
}

namespace formclasses {

// The box of the option table for a bound name; -1 when the name is in none of the tables
// (the list then shows its whole table).
int optionsBox(const std::string& field);  // oh1 fields: options, account
int sqloptBox(const std::string& name);    // range variables: the longest stem that begins the name
int cr87Box(const std::string& field);     // culvert fields
int cr86Box(const std::string& field);     // cr86 fields

struct ComboColumn {
  std::string field;
  int width;  // pixels
};

struct ComboDef {
  std::string className;
  std::string rowTable;  // the option table (or town)
  std::vector<ComboColumn> columns;
  std::string boundTo;   // the default control source
  std::string homeAlias; // selected again when the list loses the focus
  int (*box)(const std::string&) = nullptr;  // null: no narrowing (township)
  bool typed = false;                        // account
};
// The list classes of the library; the system's class names beside them.
ComboDef townshipCombo();  // township
ComboDef optionsCombo();   // options
ComboDef sqloptCombo();    // sqlopt
ComboDef accountCombo();   // account
ComboDef cr87Combo();      // cr87
ComboDef cr86Combo();      // cr86

class CodedCombo : public QComboBox, public formclasses::BoundControl {
 public:
  // `boundTo` empty: the class's default source.
  CodedCombo(ComboDef def, xbase::DataSession& data, runtime::Notifier& notifier, std::string boundTo = {},
             QWidget* parent = nullptr);

  formclasses::ControlKind kind() const override { return formclasses::ControlKind::ComboBox; }
  QWidget* widget() override { return this; }
  formclasses::ControlSource source() const override { return source_; }
  void refresh() override;
  bool store() override;
  void setEditable(bool on) override { setEnabled(on); }

  // The box the list narrows to (-1: none).
  int box() const;
  // What getting and losing the focus do (the focus events call them).
  void gotFocus();
  void lostFocus();
  // The codes the list offers now, in row order.
  std::vector<std::string> codes() const { return codes_; }

  // account: the completion after typing `key` at the cursor of the list's text.
  void complete(QChar key);
  QString lastdisplayvalue;
  int lastselstart = 0;
  int lastsellength = 0;
  // The row source "table.field" the typed-value check reads.
  std::string rowSource;
  // account: the check of a typed value; true when the value is (now) in the table.
  bool checkTypedValue();

 protected:
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void load();
  ComboDef def_;
  xbase::DataSession& data_;
  runtime::Notifier& notifier_;
  formclasses::ControlSource source_;
  std::vector<std::string> codes_;
  formclasses::BindingScope ownScope_;
};

}  // namespace formclasses
