// qfframe: the data-entry form with a page frame qfframe1. The form sets the number of pages
// and their captions and reaches them as Page1, Page2, ... and their controls through them.
// Made from a definition, each page of it is one page of the frame, laid out as a page of a
// qfform is, with the record button set under the frame.
#pragma once

#include <QStringList>
#include <QTabWidget>

#include "formclasses/qfform.h"

namespace formclasses {

class QfFrame : public QfForm {
 public:
  QfFrame(const runtime::FormEnv& env, const std::string& name, const QString& caption, runtime::SessionMode mode,
          QWidget* parent = nullptr);
  // Opens the definition's tables (throws xbase::error when one is missing) and builds the
  // pages.
  QfFrame(const runtime::FormEnv& env, FormDef def, runtime::SessionMode mode, QWidget* parent = nullptr);

  QTabWidget* qfframe1;
  // Replaces the pages by one page per caption (objects Page1, Page2, ...).
  void setPages(const QStringList& captions);
  int pageCount() const { return qfframe1->count(); }
  // Page n, from 1; nullptr when there is none.
  QWidget* page(int n) const;

 protected:
  QTabWidget* pageFrame() const override { return qfframe1; }
};

}  // namespace formclasses
