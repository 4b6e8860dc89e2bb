#include "formclasses/roaddet.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace formclasses {

namespace {

std::vector<BoundGrid::Column> historyColumns() {
  return {
      {"Column1", "date", QStringLiteral("Date"), {}, false},
      {"Column2", "adt", QStringLiteral("ADT"), {}, false},
      {"Column3", "accident", QStringLiteral("Accident"), {}, false},
      {"Column4", "inspector", QStringLiteral("Inspector"), {QString(), QStringLiteral("!")}, false},
      {"Column5", "project", QStringLiteral("Project"), {}, false},
      {"Column6", "comments", QStringLiteral("Comments"), {}, false},
  };
}

}  // namespace

RoadDet::RoadDet(QWidget* parent) : BoundGrid("rdhist", historyColumns(), parent) {
  setObjectName(QStringLiteral("Roaddet1"));
  setRowTest([this](const xbase::Cursor& row) {
    xbase::Cursor* road = scope_ && scope_->data ? scope_->data->find("rdmast") : nullptr;
    if (!road || road->eof()) return false;
    // A section not yet numbered has no history: rows filed under 0 belong to no section.
    const xbase::Decimal n = road->get("recnum").asDecimal();
    return n > xbase::Decimal(0) && row.get("recnum").asDecimal() == n;
  });
  menu_ = new QMenu(this);
  const char* items[] = {"Add History Record", "Remove History Record", "Duplicate History Record"};
  for (int i = 0; i < 3; ++i) {
    QAction* a = menu_->addAction(QString::fromLatin1(items[i]));
    connect(a, &QAction::triggered, this, [this, i] {
      if (gridPop_) gridPop_(i + 1);
    });
  }
}

void RoadDet::contextMenuEvent(QContextMenuEvent* e) {
  menu_->popup(e->globalPos());
  e->accept();
}

}  // namespace formclasses
