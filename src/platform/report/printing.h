// The printer and the preview window (Screen) for a rendered report.
#pragma once

#include "platform/report/document.h"
#include "platform/report/output.h"

class QPrinter;
class QWidget;

namespace report {

// The printer choice dialog, then the pages on the chosen printer. A cancelled dialog prints
// nothing and gives Outcome::cancel().
Outcome printDocument(const Document& doc, QWidget* parent = nullptr);
// The pages on a printer already chosen, without a dialog.
Outcome printTo(const Document& doc, QPrinter& printer);
// The preview window (preview.h), modal over `parent`; its print button asks for the printer
// first. Returns when the window closes: a failure when printing from it failed.
Outcome previewDocument(const Document& doc, QWidget* parent = nullptr);

// Lays the report out straight onto a printer already chosen, a page at a time (none is kept),
// within the printer's page range; `knownPages` as for render().
Outcome printReportTo(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor, QPrinter& printer,
                      const RunOptions& options = {}, int knownPages = 0);

// printReport lays the report out once to count its pages (a layout error is a failure with
// its message and no dialog is shown), asks for the printer and then prints page by page.
// previewReport shows the first page in the preview window as soon as it is laid out and lays
// the rest out while the window is open; a layout error before the first page is a failure and
// no window is shown, a later one a failure given when the window closes.
Outcome printReport(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor,
                    const RunOptions& options = {}, QWidget* parent = nullptr);
Outcome previewReport(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor,
                      const RunOptions& options = {}, QWidget* parent = nullptr);

}  // namespace report
