// Saving, deleting and browsing in the work order form. A work order is its header in project
// and its lines in wodetail, saved as one unit: the save locks and compares every pending row of
// the session before it writes any, so a line another user holds, or a row another user changed
// (after No to the overwrite question), leaves the header unsaved as well, and what was typed
// stays pending with the form still editing.
#include <algorithm>

#include "runtime/notifier.h"
#include "runtime/session.h"
#include "runtime/updaterows.h"
#include "workorders/brsproj.h"
#include "workorders/numbering.h"
#include "workorders/projectform.h"
#include "workorders/projectopen.h"
#include "xbase/error.h"
#include "xbase/file.h"

namespace workorders {

inline constexpr const char* kDeleteQuestion = "Do you want to delete this record?";

bool ProjectForm::updateRows() {
  xbase::DataSession& data = tables();
  const std::pair<const char*, const char*> checks[] = {{"project", kUnnumberedHeader}, {"wodetail", kUnnumberedLine}};
  for (const auto& [alias, message] : checks) {
    xbase::Cursor* c = data.find(alias);
    if (!c) continue;
    const std::string problem = unnumberedRowProblem(*c, message);
    if (!problem.empty()) {
      session().notifier().message(problem, env().caption, runtime::Icon::Exclamation);
      return false;
    }
  }
  if (!syncTotals(true)) return false;
  const bool saved = runtime::updateRows(data, session().notifier(), env().caption, {{"project", "wodetail"}});
  xbase::Cursor* project = data.find("project");
  data.select("project");
  if (project && headrec != 0) {
    try {
      project->go(headrec);
    } catch (const xbase::error&) {
      // A header that is gone leaves the pointer where the save left it.
    }
  }
  linesLoaded_ = false;  // new lines carry their numbers now
  return saved;
}

void ProjectForm::deleteWorkOrder() {
  xbase::DataSession& data = tables();
  if (!data.selected()) return;
  xbase::Cursor* project = data.find("project");
  xbase::Cursor* lines = data.find("wodetail");
  if (!project) return;
  if (session().notifier().message(kDeleteQuestion, env().caption, runtime::Icon::Question,
                                   runtime::Buttons::YesNo) != runtime::Answer::Yes)
    return;
  if (project->eof()) return;
  headrec = project->recno();
  const xbase::Decimal recnum = project->get("recnum").asDecimal();

  // What was pending before keeps its changes when the deletion has to be taken back.
  struct Marked {
    xbase::Cursor* c;
    int64_t recno;
    bool wasPending;
  };
  std::vector<Marked> marked;
  auto mark = [&marked](xbase::Cursor& c) {
    const std::vector<int64_t> pending = c.pendingRows();
    const bool was = std::find(pending.begin(), pending.end(), c.recno()) != pending.end();
    c.deleteRow();
    marked.push_back({&c, c.recno(), was});
  };
  try {
    if (lines) {  // deldet: every line of the header
      std::vector<int64_t> rows;
      {
        const int key = lines->fieldIndex("recnum");
        if (xbase::lowerAscii(lines->orderName()) == "recnum") {
          lines->seek(xbase::Value::number(recnum));
          for (; !lines->eof() && lines->get(key).asDecimal() == recnum; lines->skip(1)) rows.push_back(lines->recno());
        } else {
          for (lines->goTop(); !lines->eof(); lines->skip(1))
            if (lines->get(key).asDecimal() == recnum) rows.push_back(lines->recno());
        }
      }
      for (int64_t r : rows)
        if (lines->go(r)) mark(*lines);
      if (!rows.empty()) lines->go(rows.front());
    }
    project->go(headrec);
    data.select("project");
    mark(*project);
  } catch (const xbase::error& e) {
    session().notifier().message(e.what(), env().caption, runtime::Icon::Exclamation);
  }

  const bool saved = !marked.empty() && marked.back().c == project && updateRows();
  if (saved) {
    project->go(headrec);
    if (!project->eof()) project->skip(1);
    if (project->eof() && !project->bof()) project->skip(-1);
  } else {
    // Nothing was written: the header and its lines stand as they were.
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
      try {
        if (!it->c->go(it->recno)) continue;
        if (it->wasPending)
          it->c->recall();
        else
          it->c->tableRevert(false);
      } catch (const xbase::error&) {
      }
    }
    project->go(headrec);
  }
  data.select("project");
  if (!project->eof()) headrec = project->recno();
  linesLoaded_ = false;
  buttons()->followPointer();
  buttons()->ButtonRefresh();
  buttons()->NavRefresh();
}

void ProjectForm::browseWorkOrders() {
  const bool onTop = mode_ == ProjectMode::Project;
  if (onTop) {
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    show();
  }
  xbase::DataSession& data = tables();
  xbase::Cursor* project = data.find("project");
  if (project) {
    data.select("project");
    const int64_t noted = project->eof() ? 0 : project->recno();
    formclasses::BrowseOutcome outcome = formclasses::BrowseOutcome::Cancelled;
    try {
      BrsProjForm screen({&session(), env().caption, &data}, lookups_, this);
      screen.execModal();
      outcome = screen.outcome();
    } catch (const xbase::error& e) {
      session().notifier().message(e.what(), env().caption, runtime::Icon::Stop);
    }
    data.select("project");
    if (!alive_) return;
    if (outcome == formclasses::BrowseOutcome::Cancelled) {
      if (noted != 0) project->go(noted);
      buttons()->followPointer();
      buttons()->NavRefresh();
    } else if (outcome == formclasses::BrowseOutcome::OnRow) {
      // The chosen header in viewing mode, its buttons and description brought up to date.
      headrec = project->recno();
      buttons()->followPointer();
      buttons()->clickEdit();
      buttons()->clickAdd();
    } else {
      // The browse matched nothing: a new header, without the filter.
      project->clearFilter();
      buttons()->clickAdd();
    }
  }
  if (onTop) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    show();
  }
}

}  // namespace workorders
