// The report engine: a layout run over a cursor becomes a Document of pages and rows.
//
// The cursor is read from its top in its current order and filter, with its relations (each
// related cursor positioned after every move). A new group starts where a group expression's
// value changes; the footers of the groups that end are evaluated on the last row of the group,
// and so is the summary on the last row of the report. A band taller than what is left of the
// page goes to the next page, unless it holds stretching text, which breaks between lines and
// goes on after the next page header.
//
// render() keeps the whole Document; render() with a Sink hands over each page as soon as it is
// laid out and each spreadsheet row as soon as it is made, and keeps neither, so an output that
// writes them as they come runs in memory that does not grow with the report. "{pages}" needs
// the count before the first page goes out: when a layout uses it and the sink takes pages, a
// first pass lays the report out keeping nothing but the count, and the second hands the pages
// over (the report is laid out twice, in the same memory).
// PageStream lays the same report out a page at a time, for the preview. All of them run the
// one row loop of the engine.
// An empty cursor still gives one page with its page header, the summary and the page footer.
//
// The cursor's pointer is put back where it was when the run ends, also when it fails.
// Needs a QGuiApplication (fonts are measured). Failures throw Error, whose message names the
// layout, the element and the expression.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/report/document.h"
#include "platform/report/layout.h"
#include "xbase/cursor.h"
#include "xbase/session.h"

namespace report {

struct RunOptions {
  int32_t workingDate = 0;    // the {date} token (cfsysdate), a Julian day; 0 = the session's DATE()
  std::string title;          // the {title} token; empty: the layout's title
  std::string pictureFolder;  // where relative picture paths are read from; empty: the current folder
  // Called as each page is laid out, with its number; `counting` in the pass that only counts
  // the pages. For the progress of long outputs; it must not move the report's cursor.
  std::function<void(int page, bool counting)> onPage;
};

Document render(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor,
                const RunOptions& options = {});

// Where a streamed report goes. start() comes first, with the document's set-up (its pages and
// rows empty); then the pages in order, each complete, and the rows in order. A sink that
// throws stops the run; the exception goes on to the caller as it is (an Error) or as an Error
// naming the layout.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual bool wantsPages() const { return true; }
  virtual bool wantsRows() const { return true; }
  virtual void start(const Document& head) { (void)head; }
  virtual void page(Page page) { (void)page; }
  virtual void row(SheetRow row) { (void)row; }
};

// `knownPages`, when above 0, is the page count a countPages() over the same rows gave, so
// the count pass is not run again.
void render(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor, Sink& sink,
            const RunOptions& options = {}, int knownPages = 0);

// Lays the report out keeping nothing and returns its number of pages; `head`, when given,
// receives the document's set-up (without pages or rows).
int countPages(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor,
               const RunOptions& options = {}, Document* head = nullptr);

// The same layout a page at a time, for a window that shows the first pages while the rest are
// still to come. start() gives the document's set-up; each nextPage() lays out rows until one
// more page is complete, and gives nothing once the last has been given. The pages keep a mark
// where "{pages}" stands, since the count is known only at the end: fillPageCount() puts a text
// in its place. The index locks of the session are held only within a call, never between
// them, so other users get in between the pieces. The cursor's pointer is put back when the
// layout completes, fails (an Error naming the layout, after which the stream is finished),
// is stopped or the stream goes.
class PageStream {
 public:
  PageStream(const Layout& layout, xbase::DataSession& session, xbase::Cursor& cursor, const RunOptions& options = {});
  ~PageStream();
  PageStream(const PageStream&) = delete;
  PageStream& operator=(const PageStream&) = delete;

  const Document& start();
  std::optional<Page> nextPage();
  // Ends the layout where it stands; the pages not given yet are dropped.
  void stop();

  bool finished() const;  // nothing more will come: every page given, or stopped, or failed
  bool complete() const;  // laid out to the end
  int pageCount() const;  // once complete: the number of pages; before: 0
  int pagesGiven() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// Puts `count` where a page of a PageStream holds the "{pages}" mark.
void fillPageCount(Page& page, const QString& count);

}  // namespace report
