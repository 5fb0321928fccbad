/*
 * Builds the manager's names from catalogue stems, together with the check a stem must pass before
 * it names any file. Local file names are plain concatenations onto folder paths, while server
 * paths and the order address carry the stem percent-encoded. Local names do no encoding, so they
 * rely on Catalogue_Stem_Allowed having already refused separators and "..". Folder paths are
 * joined as given, so each must already end with its separator.
 */
#include "saverdeck/Catalogue_Names.h"

const char* const Help_Address_1 = "https://help.tarvik-screensavers.example/manager/";
const char* const Help_Address_2 = "https://www.tarvik-screensavers.example/";

namespace {

constexpr size_t Stem_Max_Bytes = 200;
// Where the catalogue and the entries' files lie on the catalogue server.
constexpr const char* Server_Folder = "/Tarvik-screensavers-manager/";
// The order page: the secure-web scheme, the order host, the order script.
constexpr const char* Order_Prefix = "https://order.tarvik-screensavers.example/softsell/nph-softsell.cgi?item=";

// Bytes outside the unreserved set of a URL as %XX, so that no catalogue
// value can end the query value it stands in.
std::string Percent_Encoded(const std::string& value) {
  // Each byte outside A-Z, a-z, 0-9, '-', '_', '.' and '~' becomes '%' plus two upper-case hex
  // digits: a space (0x20) gives "%20", so "blue orb" becomes "blue%20orb".
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : value) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '_' ||
        b == '.' || b == '~') {
      out += c;
    } else {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 15];
    }
  }
  return out;
}

// *why is set only when a pointer was given, and the result is always false so that callers can
// return it directly.
bool Fail(std::string* why, const char* reason) {
  if (why) *why = reason;
  return false;
}

}  // namespace

std::string Catalogue_Target() { return std::string(Server_Folder) + "global.xml"; }

std::string Description_Target(const std::string& head) {
  return std::string(Server_Folder) + "txt/" + Percent_Encoded(head) + ".txt";
}

std::string Screenshot_Target(const std::string& head, int k) {
  return std::string(Server_Folder) + "screens/" + Percent_Encoded(head) + "-" + std::to_string(k) + ".jpg";
}

std::string Installer_Target(const std::string& file) { return "/files/" + Percent_Encoded(file); }

// Only values below 10 get a leading zero: 7 gives "07", 42 gives "42" and 200 gives "200".
std::string Two_Digits(uint8_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

bool Catalogue_Stem_Allowed(std::string_view stem, std::string* why) {
  if (stem.empty()) return Fail(why, "it is empty");
  if (stem.size() > Stem_Max_Bytes) return Fail(why, "it is longer than 200 bytes");
  for (const char c : stem) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                         c == '_' || c == '.' || c == ' ';
    // Separators and control characters are tested before the general character rule, so the
    // reason given names the specific problem.
    if (c == '/' || c == '\\') return Fail(why, "it holds a path separator");
    if (static_cast<unsigned char>(c) < 32 || c == 127) return Fail(why, "it holds a control character");
    if (!allowed) return Fail(why, "it holds a character other than letters, digits, '-', '_', '.' and ' '");
  }
  // This is checked after the loop because '.' passes the character rule: "a..b" and "." are
  // refused, while ".a" and "a.b" are allowed.
  if (stem.find("..") != std::string_view::npos || stem == ".") return Fail(why, "it holds \"..\" or is \".\"");
  return true;
}

// No separator is added: txt_path "data/txt/" and head "orb_01" give "data/txt/orb_01.txt".
std::string Description_File(const std::string& txt_path, const std::string& head) { return txt_path + head + ".txt"; }

std::string Screenshot_File(const std::string& screens_path, const std::string& head, int k) {
  return screens_path + head + "-" + std::to_string(k) + ".jpg";
}

std::string Order_Address(const std::string& id, const std::string& head) {
  return Order_Prefix + Percent_Encoded(id) + "&vreferrer=" + Percent_Encoded(head) +
         "-screensaver-(from-Tarvik-ScreenSaver-Manager)";
}

// Integer division truncates, so 999999 bytes shows as "0 Mb".
std::string Megabytes_Label(uint64_t bytes) { return std::to_string(bytes / 1000 / 1000) + " Mb"; }
