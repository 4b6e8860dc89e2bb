// signa: the sign record form. A modal dialog over the caller's sign table, open as sign2 with
// the sign to edit as its current row (the sign pickers' view); it opens no table of its own.
//
// While it is open the sign table is buffered whole (set each time the form becomes active), so
// every change made on it, by a picker, by the sign number assigner or by the legend fill, waits
// in the buffer. "End Edit/SAVE" commits the sign table's changes alone (the caller's other
// tables stay as the caller holds them) without overwriting another user's change unasked: the
// record button set's question decides, and a save that cannot lock or write keeps every change
// pending and the form open. "End Edit/REVERT" discards them. Either way the sign table gets back
// the buffering it had before the form opened, so what a picker adds afterwards is stored at once.
//
// Rules on leaving a field (every leaving, changed or not):
//   Log Point       the feet, while 0, become the miles x 5280 in whole feet;
//   feet            the miles, while 0, become the feet / 5280 to four decimals;
//   Intersecting Route, Offset (marker quembry.fxp): both log point fields from the sum of the
//                   two texts' leading numbers, as feet;
//   MUTCD Code      the legend fill getsleg2, when the legend table is in the data location and
//                   the code is not blank;
//   Sign Number     (marker rightb.fxp) stored right-justified in its 20 characters.
// F10 hands the active field to the sign dispatcher zuvbpop3; F11 does nothing here.
#pragma once

#include <QPushButton>
#include <functional>

#include "formclasses/formlayout.h"
#include "formclasses/rptform.h"
#include "lookups/lookups.h"

namespace roads {

inline constexpr const char* kSignAlias = "sign2";

// The fields in the form's three columns (a page each), its buttons and lookup keys.
formclasses::FormDef signaForm();

// The log point rules: feet from miles, miles from feet, both from a number of feet.
xbase::Decimal feetOfMiles(const xbase::Decimal& miles);
xbase::Decimal milesOfFeet(const xbase::Decimal& feet);
// The number a text begins with after its blanks (0 when it does not begin with one).
xbase::Decimal leadingNumber(const std::string& text);

class SignaForm : public formclasses::CallerForm {
 public:
  // Throws xbase::error when the caller has no sign table open as sign2 on a row.
  SignaForm(const runtime::FormEnv& env, const lookups::Lookups& lookups, QWidget* parent = nullptr);
  ~SignaForm() override;

  QPushButton* saveButton = nullptr;    // "End Edit/SAVE"
  QPushButton* revertButton = nullptr;  // "End Edit/REVERT"
  QPushButton* mapButton = nullptr;     // "Display on Google Maps"

  const formclasses::FormLayout& laidOut() const { return laid_; }

  // The end buttons: true when the form closed (saved, or discarded at the user's No).
  bool endSave();
  void endRevert();

  bool keyPress(QKeyEvent* e) override;
  void activate() override;
  bool saveForm() override { return endSave(); }
  void revertForm() override { endRevert(); }

 private:
  xbase::Cursor& sign();
  void leaving(const std::string& field);
  void legendFill();
  void finish();
  const lookups::Lookups& lookups_;
  formclasses::FormDef def_;
  formclasses::FormLayout laid_{this};
  xbase::Buffering before_ = xbase::Buffering::None;
};

// adsign: opens signa modally over the context's tables (sign2 current and selected) and returns
// when it has closed. `run` stands in for the modal run (tests); empty: the form's own.
void adsign(const lookups::LookupContext& ctx, const lookups::Lookups& lookups,
            const std::function<void(SignaForm&)>& run = {});

}  // namespace roads
