// The bound controls of the forms: text boxes (with input masks and formats), combo boxes,
// check boxes and edit boxes for memos. Each names its control source; it shows the source's
// value on refresh() and writes what the user typed on store(), which the control also does
// by itself when the user leaves it.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <vector>

#include "formclasses/binding.h"
#include "formclasses/masks.h"

namespace formclasses {

class BoundTextBox : public QLineEdit, public BoundControl {
 public:
  BoundTextBox(ControlSource source, EntryRules rules = {}, QWidget* parent = nullptr);

  ControlKind kind() const override { return ControlKind::TextBox; }
  QWidget* widget() override { return this; }
  ControlSource source() const override { return source_; }
  void refresh() override;
  bool store() override;
  void setEditable(bool on) override { setReadOnly(!on); }
  // True while the text differs from what was last shown or stored.
  bool modified() const { return modified_; }
  const EntryRules& rules() const { return rules_; }

 protected:
  void focusInEvent(QFocusEvent* e) override;

 private:
  void applyRules();
  ControlSource source_;
  EntryRules rules_;
  bool modified_ = false;
  bool rulesApplied_ = false;
};

class BoundComboBox : public QComboBox, public BoundControl {
 public:
  struct Item {
    QString display;
    std::string value;  // stored as table text (padded to the field)
  };
  BoundComboBox(ControlSource source, std::vector<Item> items, QWidget* parent = nullptr);

  ControlKind kind() const override { return ControlKind::ComboBox; }
  QWidget* widget() override { return this; }
  ControlSource source() const override { return source_; }
  void refresh() override;
  bool store() override;
  void setEditable(bool on) override { setEnabled(on); }

 private:
  ControlSource source_;
  std::vector<Item> items_;
  bool modified_ = false;
};

class BoundCheckBox : public QCheckBox, public BoundControl {
 public:
  BoundCheckBox(ControlSource source, const QString& caption, QWidget* parent = nullptr);

  ControlKind kind() const override { return ControlKind::CheckBox; }
  QWidget* widget() override { return this; }
  ControlSource source() const override { return source_; }
  void refresh() override;
  bool store() override;
  void setEditable(bool on) override { setEnabled(on); }

 private:
  ControlSource source_;
  bool modified_ = false;
};

class BoundEditBox : public QPlainTextEdit, public BoundControl {
 public:
  explicit BoundEditBox(ControlSource source, QWidget* parent = nullptr);

  ControlKind kind() const override { return ControlKind::EditBox; }
  QWidget* widget() override { return this; }
  ControlSource source() const override { return source_; }
  void refresh() override;
  bool store() override;
  void setEditable(bool on) override { setReadOnly(!on); }

 protected:
  bool eventFilter(QObject* o, QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  ControlSource source_;
  bool modified_ = false;
  bool refreshing_ = false;
};

}  // namespace formclasses
