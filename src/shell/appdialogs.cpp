#include "appdialogs.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include "runtime/text.h"
#include "shell/application.h"
#include "shell/instancelock.h"
#include "shell/mainwindow.h"
#include "shell/texts.h"
#include "xbase/cursor.h"

namespace shell {

namespace {

QString configFile(const QString& name) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.config/roadwork");
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + name;
}

QJsonDocument readJson(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(f.readAll());
}

void writeJson(const QString& path, const QJsonDocument& doc) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return;
  f.write(doc.toJson());
  f.commit();
}

}  // namespace

// ---- favourites --------------------------------------------------------------------------

Favorites::Favorites() : path_(configFile(QStringLiteral("favorites.json"))) {
  for (const auto& v : readJson(path_).array()) names_.append(v.toString());
}

void Favorites::add(const QString& name) {
  if (names_.contains(name)) return;
  names_.append(name);
  save();
}

void Favorites::clear() {
  names_.clear();
  save();
}

void Favorites::save() const { writeJson(path_, QJsonDocument(QJsonArray::fromStringList(names_))); }

// ---- error log ---------------------------------------------------------------------------

ErrorLog::ErrorLog() {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.local/share/roadwork");
  QDir().mkpath(dir);
  path_ = dir + QStringLiteral("/errorlog.txt");
}

void ErrorLog::add(const QString& what) {
  QFile f(path_);
  if (!f.open(QIODevice::Append | QIODevice::Text)) return;
  QString line = QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') +
                 QString::fromStdString(userName()) + QStringLiteral(": ") + what;
  line.replace(QLatin1Char('\n'), QLatin1Char(' '));
  f.write((line + QLatin1Char('\n')).toUtf8());
}

QString ErrorLog::text() const {
  QFile f(path_);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
  return QString::fromUtf8(f.readAll());
}

bool ErrorLog::exportTo(const QString& file) const {
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return false;
  out.write(text().toUtf8());
  return out.commit();
}

void ErrorLog::purge() { QFile::remove(path_); }

// ---- options -----------------------------------------------------------------------------

Options Options::load() {
  Options o;
  QJsonObject j = readJson(configFile(QStringLiteral("options.json"))).object();
  if (j.contains(QStringLiteral("toolbar"))) o.toolbar = j.value(QStringLiteral("toolbar")).toBool();
  if (j.contains(QStringLiteral("statusBar"))) o.statusBar = j.value(QStringLiteral("statusBar")).toBool();
  return o;
}

void Options::save() const {
  QJsonObject j;
  j.insert(QStringLiteral("toolbar"), toolbar);
  j.insert(QStringLiteral("statusBar"), statusBar);
  writeJson(configFile(QStringLiteral("options.json")), QJsonDocument(j));
}

void showOptions(Application& app) {
  QDialog d(&app.mainWindow());
  d.setWindowTitle(QStringLiteral("Options"));
  Options o = Options::load();
  auto* toolbar = new QCheckBox(QStringLiteral("Show the toolbar"), &d);
  auto* status = new QCheckBox(QStringLiteral("Show the status bar"), &d);
  toolbar->setChecked(o.toolbar);
  status->setChecked(o.statusBar);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  auto* lay = new QVBoxLayout(&d);
  lay->addWidget(toolbar);
  lay->addWidget(status);
  lay->addWidget(buttons);
  if (d.exec() != QDialog::Accepted) return;
  o.toolbar = toolbar->isChecked();
  o.statusBar = status->isChecked();
  o.save();
  if (app.toolbar()) app.toolbar()->setVisible(o.toolbar);
  app.mainWindow().statusBar()->setVisible(o.statusBar);
}

// ---- login -------------------------------------------------------------------------------

bool userLogin(Application& app) {
  bool ok = false;
  QString name = QInputDialog::getText(&app.mainWindow(), QStringLiteral("User Login"),
                                       QStringLiteral("User name:"), QLineEdit::Normal,
                                       QString::fromStdString(userName()), &ok);
  return ok && !name.trimmed().isEmpty();
}

// ---- about box ---------------------------------------------------------------------------

AboutBox::AboutBox(const runtime::Session& session, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("app_aboutbox"));
  setWindowTitle(QStringLiteral("About ") + QString::fromUtf8(kCaption));
  auto* lay = new QVBoxLayout(this);
  auto* title = new QLabel(QString::fromUtf8(kCaption), this);
  QFont f = title->font();
  f.setBold(true);
  f.setPointSizeF(f.pointSizeF() * 1.4);
  title->setFont(f);
  lay->addWidget(title);
  lay->addWidget(new QLabel(versionText(), this));
  lay->addWidget(new QLabel(QString::fromUtf8(kCompany), this));
  auto* owner = new QLineEdit(runtime::fromTable(runtime::rtrim(session.text("cfcompany"))), this);
  owner->setObjectName(QStringLiteral("owner"));
  owner->setEnabled(false);
  lay->addWidget(owner);
  auto* form = new QFormLayout;
  auto* date = new QLabel(QString::fromUtf8(kReleaseDate), this);
  date->setObjectName(QStringLiteral("releaseDate"));
  form->addRow(QStringLiteral("Release Date"), date);
  lay->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  lay->addWidget(buttons);
}

// ---- Print... ----------------------------------------------------------------------------

void printCurrentData(Application& app) {
  xbase::Cursor* c = app.selectedCursor();
  if (!c) return;
  QPrintDialog dialog(&app.printer(), &app.mainWindow());
  if (dialog.exec() != QDialog::Accepted) return;
  // The visible rows of the selected table in its order, the pointer put back afterwards.
  const int64_t at = c->recno();
  const bool atEnd = c->eof();
  QString html = QStringLiteral("<h3>%1</h3><table border=1 cellspacing=0 cellpadding=2><tr>")
                     .arg(QString::fromStdString(c->alias()).toHtmlEscaped());
  const auto& fields = c->table().fields();
  for (const auto& f : fields) html += QStringLiteral("<th>%1</th>").arg(QString::fromStdString(f.name));
  html += QStringLiteral("</tr>");
  for (c->goTop(); !c->eof(); c->skip(1)) {
    html += QStringLiteral("<tr>");
    for (int i = 0; i < int(fields.size()); ++i) {
      QString cell = fields[size_t(i)].isMemo() ? QString() : runtime::fromTable(c->get(i).toText());
      html += QStringLiteral("<td>%1</td>").arg(cell.toHtmlEscaped());
    }
    html += QStringLiteral("</tr>");
  }
  html += QStringLiteral("</table>");
  if (atEnd || !c->go(at)) {
    c->goBottom();
    if (atEnd) c->skip(1);
  }
  QTextDocument doc;
  doc.setHtml(html);
  doc.print(&app.printer());
}

}  // namespace shell
