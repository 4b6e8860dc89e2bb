// Reading what the program wrote through the tools a person would use: the output of a
// command, the text of a PDF (pdftotext), and an entry of a workbook (python3's zipfile).
#pragma once

#include <cstdio>
#include <string>

namespace testout {

inline std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

inline std::string shellQuoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline std::string pdfText(const std::string& path) {
  return run("pdftotext -layout " + shellQuoted(path) + " - 2>/dev/null");
}

// One entry of a .xlsx (a zip), as text: "xl/sharedStrings.xml", "xl/worksheets/sheet1.xml", ...
inline std::string xlsxPart(const std::string& path, const std::string& entry) {
  return run("python3 -c \"import sys,zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).decode())\" " +
             shellQuoted(path) + " " + shellQuoted(entry) + " 2>/dev/null");
}

// The strings of a workbook's first sheet as they stand in its XML (escaped): the shared-string
// table and the strings written inline in the sheet, whichever the writer used.
inline std::string xlsxStrings(const std::string& path) {
  return run("python3 -c \"import re,sys,zipfile; z=zipfile.ZipFile(sys.argv[1]); n=z.namelist(); "
             "s=z.read('xl/sharedStrings.xml').decode() if 'xl/sharedStrings.xml' in n else ''; "
             "w=z.read('xl/worksheets/sheet1.xml').decode(); "
             "sys.stdout.write(s+''.join(re.findall(r'<is>.*?</is>', w)))\" " +
             shellQuoted(path) + " 2>/dev/null");
}

}  // namespace testout
