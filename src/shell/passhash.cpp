#include "passhash.h"

#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

#include <cstring>

#include "runtime/text.h"
#include "shell/texts.h"

namespace shell {

namespace {

constexpr int kKeyLength = 32;
constexpr int kMaxIterations = 10'000'000;  // a damaged file must not stall the start

QByteArray derive(const QString& normalized, const QByteArray& salt, int iterations) {
  QByteArray data = normalized.toUtf8();
  QByteArray key = QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, data, salt,
                                                      iterations, kKeyLength);
  wipe(data);
  return key;
}

void secureZero(void* p, size_t n) {
  volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
  while (n--) *v++ = 0;
}

}  // namespace

QString normalizePassword(const QString& typed) {
  qsizetype b = 0, e = typed.size();
  while (b < e && typed[b] == QLatin1Char(' ')) ++b;
  while (e > b && typed[e - 1] == QLatin1Char(' ')) --e;
  return typed.mid(b, e - b).toUpper();
}

std::string makePasswordHash(const QString& normalized, int iterations) {
  QByteArray salt(16, '\0');
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), salt.size() / 4);
  QByteArray key = derive(normalized, salt, iterations);
  std::string r = "pbkdf2-sha256$" + std::to_string(iterations) + "$" +
                  salt.toBase64().toStdString() + "$" + key.toBase64().toStdString();
  wipe(key);
  return r;
}

bool passwordMatchesHash(const QString& typed, const std::string& stored) {
  QList<QByteArray> parts = QByteArray::fromStdString(runtime::rtrim(stored)).split('$');
  if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
  bool ok = false;
  int iterations = parts[1].toInt(&ok);
  if (!ok || iterations < 1 || iterations > kMaxIterations) return false;
  QByteArray salt = QByteArray::fromBase64(parts[2]);
  QByteArray expected = QByteArray::fromBase64(parts[3]);
  if (salt.isEmpty() || expected.size() != kKeyLength) return false;
  QString n = normalizePassword(typed);
  QByteArray key = derive(n, salt, iterations);
  bool equal = constantTimeEqual(key, expected);
  wipe(n);
  wipe(key);
  wipe(expected);
  return equal;
}

bool passwordMatchesLegacy(const QString& typed, const std::string& storedBytes) {
  QString stored = normalizePassword(runtime::fromTable(storedBytes));
  QString n = normalizePassword(typed);
  QByteArray a = n.toUtf8(), b = stored.toUtf8();
  bool equal = constantTimeEqual(a, b);
  wipe(stored);
  wipe(n);
  wipe(a);
  wipe(b);
  return equal;
}

bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
  // Runs over the longer of the two, so the time says nothing about where they differ.
  const qsizetype n = std::max(a.size(), b.size());
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (qsizetype i = 0; i < n; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= x ^ y;
  }
  return diff == 0;
}

void wipe(QString& s) {
  if (!s.isEmpty() && !s.isDetached()) {
    s.clear();  // another copy owns the bytes; dropping ours is all that can be done here
    return;
  }
  if (!s.isEmpty()) secureZero(s.data(), size_t(s.size()) * sizeof(QChar));
  s.clear();
}

void wipe(QByteArray& b) {
  if (!b.isEmpty() && b.isDetached()) secureZero(b.data(), size_t(b.size()));
  b.clear();
}

void wipe(std::string& s) {
  if (!s.empty()) secureZero(s.data(), s.size());
  s.clear();
}

}  // namespace shell
