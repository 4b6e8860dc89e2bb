/*
 * Converts values between Windows-1252 table bytes and the text of a widget. Going out,
 * displayText chooses the form by value type; coming back, parseEntry chooses by the field's type
 * letter and parseEntryLike by the type of an existing value, and both share the same date, number
 * and logical parsers. Those parsers take an empty entry as an empty date, zero or false and
 * answer nullopt for a malformed one, so a caller must test the result before storing it. Widths
 * count bytes, which is why text is converted before it is padded.
 */
#include "runtime/text.h"

#include <QStringList>

#include "xbase/codepage.h"

namespace runtime {

QString fromTable(const std::string& bytes) { return QString::fromStdString(xbase::toUtf8(bytes, 1252)); }

std::string toTable(const QString& s) { return xbase::fromUtf8(s.toStdString(), 1252); }

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::string alltrim(std::string s) {
  s = rtrim(std::move(s));
  size_t i = s.find_first_not_of(' ');
  // A text of padding alone is empty by now, and substr(npos) would throw on it.
  return i == std::string::npos ? std::string() : s.substr(i);
}

std::string padTo(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

std::string cutTo(std::string s, size_t width) {
  // Without the test, resize would lengthen a shorter text with NULs.
  if (s.size() > width) s.resize(width);
  return s;
}

bool isBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

QString dateText(int32_t julian) {
  if (julian <= 0) return {};
  xbase::Ymd d = xbase::ymdFromJulian(julian);
  // Month and day are filled to two digits and the year to four: 5 March 2024 gives "03/05/2024".
  return QStringLiteral("%1/%2/%3")
      .arg(d.month, 2, 10, QLatin1Char('0'))
      .arg(d.day, 2, 10, QLatin1Char('0'))
      .arg(d.year, 4, 10, QLatin1Char('0'));
}

QString displayText(const xbase::Value& v, const xbase::FieldDef* field) {
  using T = xbase::Value::Type;
  switch (v.type()) {
    case T::Character: return fromTable(rtrim(v.str()));
    case T::Date: return dateText(v.julian());
    // The time of day is not shown.
    case T::DateTime: return dateText(v.julian());
    case T::Logical: return v.isBlank() ? QString() : (v.asLogical() ? QStringLiteral(".T.") : QStringLiteral(".F."));
    case T::Null: return {};
    case T::Numeric:
    case T::Double:
    case T::Integer:
    case T::Currency: {
      if (v.isBlank()) return {};
      // A field's decimals come first; without a field, a Numeric uses its own scale and a Double
      // 2. The next two lines override this: an Integer has no decimals even with a field, and a
      // Currency without one shows 4, so 12.5 appears as "12.5000".
      int decimals = field ? field->decimals : (v.type() == T::Numeric ? v.decimal().scale() : 2);
      if (v.type() == T::Integer) decimals = 0;
      if (v.type() == T::Currency && !field) decimals = 4;
      return QString::fromStdString(v.asDecimal().toFixed(decimals));
    }
  }
  return {};
}

namespace {

std::optional<xbase::Value> parseDate(const QString& text) {
  QString t = text.trimmed();
  // An unfilled entry such as "__/__/____" has nothing left once slashes, blanks and underscores
  // are removed. It means the empty date, not an error.
  QString digits = t;
  digits.remove(QLatin1Char('/')).remove(QLatin1Char(' ')).remove(QLatin1Char('_'));
  if (digits.isEmpty()) return xbase::Value::date(0);
  QStringList parts = t.split(QLatin1Char('/'));
  if (parts.size() != 3) return std::nullopt;
  bool ok1 = false, ok2 = false, ok3 = false;
  int m = parts[0].trimmed().toInt(&ok1), d = parts[1].trimmed().toInt(&ok2), y = parts[2].trimmed().toInt(&ok3);
  // The year needs four characters, so "3/5/24" is refused instead of being read as year 24, while
  // "3/5/2024" passes. validYmd stops dates such as 02/30 before they are turned into a day
  // number.
  if (!ok1 || !ok2 || !ok3 || parts[2].trimmed().size() != 4 || !xbase::validYmd(y, m, d)) return std::nullopt;
  return xbase::Value::date(xbase::julianFromYmd(y, m, d));
}

std::optional<xbase::Decimal> parseNumber(const QString& text) {
  QString t = text.trimmed();
  t.remove(QLatin1Char(','));
  // A lone sign or point counts as zero, like an empty entry.
  if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String(".")) return xbase::Decimal();
  return xbase::Decimal::parse(t.toStdString());
}

std::optional<bool> parseLogical(const QString& text) {
  QString t = text.trimmed().toUpper();
  // Dropping the points lets the ".T." and ".F." that displayText writes be read back.
  t.remove(QLatin1Char('.'));
  if (t == QLatin1String("T") || t == QLatin1String("Y")) return true;
  if (t.isEmpty() || t == QLatin1String("F") || t == QLatin1String("N")) return false;
  return std::nullopt;
}

}  // namespace

std::optional<xbase::Value> parseEntry(const QString& text, const xbase::FieldDef& field) {
  switch (field.type) {
    case 'C':
    case 'V':
    case 'Q':
      return xbase::Value::character(padTo(toTable(text), field.length));
    case 'M':
      // A memo has no fixed width, so it is not padded as the character fields above are.
      return xbase::Value::character(toTable(text));
    case 'N':
    case 'F': {
      auto d = parseNumber(text);
      if (!d) return std::nullopt;
      // Rounded to what the field can hold: 1.256 with two decimals becomes 1.26.
      return xbase::Value::number(d->round(field.decimals));
    }
    case 'B': {
      auto d = parseNumber(text);
      if (!d) return std::nullopt;
      return xbase::Value::dbl(d->toDouble());
    }
    case 'I': {
      auto d = parseNumber(text);
      if (!d) return std::nullopt;
      return xbase::Value::integer(int32_t(d->round(0).toInt64()));
    }
    case 'Y': {
      auto d = parseNumber(text);
      if (!d) return std::nullopt;
      // Currency is passed as a whole number of ten-thousandths, so 12.5 goes in as 125000.
      // Rounding to 4 places first leaves no fraction for toInt64 to drop.
      return xbase::Value::currency((d->round(4) * xbase::Decimal(10000)).toInt64());
    }
    case 'D':
    case 'T':
      return parseDate(text);
    case 'L': {
      auto b = parseLogical(text);
      if (!b) return std::nullopt;
      return xbase::Value::logical(*b);
    }
    default:
      return std::nullopt;
  }
}

std::optional<xbase::Value> parseEntryLike(const QString& text, const xbase::Value& like) {
  using T = xbase::Value::Type;
  switch (like.type()) {
    // With no field to give a width, the variable's present text sets it: a 10-byte value stays 10
    // bytes.
    case T::Character: return xbase::Value::character(padTo(toTable(text), like.str().size()));
    case T::Date: return parseDate(text);
    case T::Logical: {
      auto b = parseLogical(text);
      if (!b) return std::nullopt;
      return xbase::Value::logical(*b);
    }
    case T::Numeric:
    case T::Double:
    case T::Integer:
    case T::Currency: {
      auto d = parseNumber(text);
      if (!d) return std::nullopt;
      // The result is a plain number whichever numeric type `like` has, and it is not rounded,
      // since no field gives the decimals.
      return xbase::Value::number(*d);
    }
    default: return xbase::Value::character(toTable(text));
  }
}

}  // namespace runtime
