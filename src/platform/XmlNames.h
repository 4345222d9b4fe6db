#pragma once
// Element and attribute look-up by local name: the XML parts of office files name them with
// prefixes that vary between writers ("w:p", "text:p", "x:row").
#include <QString>
#include <cstring>
#include <pugixml.hpp>

namespace vx::xmlnames {

inline const char* localName(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}
inline bool is(const pugi::xml_node& n, const char* local) {
  return n.type() == pugi::node_element && std::strcmp(localName(n.name()), local) == 0;
}
inline pugi::xml_node child(const pugi::xml_node& n, const char* local) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (is(c, local)) return c;
  return {};
}
inline pugi::xml_attribute attr(const pugi::xml_node& n, const char* local) {
  for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
    if (std::strcmp(localName(a.name()), local) == 0) return a;
  return {};
}
inline QString attrText(const pugi::xml_node& n, const char* local) {
  return QString::fromUtf8(attr(n, local).value());
}

}  // namespace vx::xmlnames
