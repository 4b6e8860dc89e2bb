// raw3 and raw2, the inventory item editors: one dialog over the current row of the caller's
// item cursor (rawpop for raw3, opened from the inventory material picker; raw2 for raw2, from
// the requisition item pickers). It opens no table but a cursor of its own for the uniqueness
// test.
//
// While it is open the item cursor is buffered whole, so what is typed and what its pickers write
// waits in the buffer. Rules:
//   Inventory Item  upper case; with the marker rightj.fxp a new or changed number is stored
//                   right-justified in its 18 characters (an unchanged stored one stays as it is);
//   Item and Location, on leaving and again at the save: no other row of raw, whatever the
//                   picker's filter hides (inactive rows, other locations), may have the same
//                   item number at the same location: "Item already exists";
//   Vendor #        on leaving, with the vendor name blank: name, phone and budget account from
//                   the vendor file open as name (or name2), found by the number (tag supnum);
//   Maint. Code     entered while blank: vcodepop.
// "End Edit/SAVE" refuses a blank item number, then commits only the fields the editor changed:
// a quantity another user posted meanwhile stays; a field the editor changed that another user
// changed too brings the record button set's question (No discards the edits). A commit that
// fails is reported and the editor stays open with every change pending. keepedit becomes true
// only after a save that wrote. "End Edit/REVERT" discards the edits (keepedit false); a row the
// picker's add left with a blank item number is deleted then, so that no empty item is left.
#pragma once

#include <QPushButton>
#include <functional>

#include "formclasses/formlayout.h"
#include "formclasses/rptform.h"
#include "lookups/dispatcher.h"
#include "lookups/lookups.h"

namespace resources {

inline constexpr const char* kItemExists = "Item already exists";
inline constexpr const char* kItemBlank = "Inventory Item can not be blank";

// The editor's fields over the item cursor `alias`, its buttons and lookup key.
formclasses::FormDef rawEditorForm(const std::string& name, const std::string& alias, const std::string& dispatcher);

// raw3pop and raw2pop: the editor's dispatchers.
const lookups::DispatcherDef& raw3pop();
const lookups::DispatcherDef& raw2pop();

class RawEditor : public formclasses::CallerForm {
 public:
  // name "raw3" (cursor rawpop) or "raw2" (cursor raw2). Throws xbase::error when the cursor is
  // not open on a row.
  RawEditor(const runtime::FormEnv& env, const lookups::Lookups& lookups, const std::string& name,
            QWidget* parent = nullptr);
  ~RawEditor() override;

  QPushButton* saveButton = nullptr;    // "End Edit/SAVE"
  QPushButton* revertButton = nullptr;  // "End Edit/REVERT"
  const formclasses::FormLayout& laidOut() const { return laid_; }
  const std::string& alias() const { return alias_; }

  // The end buttons: true when the editor closed.
  bool endSave();
  void endRevert();
  // True when no other row of raw has this item number at this location.
  bool unique(const std::string& item, const std::string& loc);

  bool keyPress(QKeyEvent* e) override;
  void activate() override;
  bool saveForm() override { return endSave(); }
  void revertForm() override { endRevert(); }

 private:
  xbase::Cursor& items();
  void leaving(const std::string& field);
  void entering(const std::string& field);
  void vendorFill();
  bool checkUnique();
  void finish();
  const lookups::Lookups& lookups_;
  std::string alias_;
  formclasses::FormDef def_;
  formclasses::FormLayout laid_{this};
  xbase::Buffering before_ = xbase::Buffering::None;
};

// Registers raw3 and raw2 (Lookups::addForm) and their dispatchers. `run` stands in for the
// modal run (tests); empty: the form's own.
void addRawEditors(lookups::Lookups& lookups, std::function<void(RawEditor&)> run = {});

}  // namespace resources
