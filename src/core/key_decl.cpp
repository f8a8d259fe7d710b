/*
 * Finds keys in a file's declaration table by a linear scan that compares section and key exactly
 * and case-sensitively. A failed look-up throws instead of giving a default, and the listing
 * functions keep declaration order.
 */
#include "core/key_decl.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace movra {

const KeyDecl& declaredKey(const KeyDeclFile& decls, const char* section, const char* key) {
    for (const KeyDecl& d : decls.keys)
        if (std::strcmp(d.section, section) == 0 && std::strcmp(d.key, key) == 0) return d;
    // The message names the declaring file, section and key, so a failing reader test shows which
    // read has no declaration.
    throw std::logic_error(std::string("undeclared key read: ") + decls.file + " [" + section + "] " + key);
}

QString declaredKeyText(const KeyDeclFile& decls, const char* section, const char* key, const QString& row) {
    return QString::fromLatin1(declaredKey(decls, section, key).key) + row;
}

std::vector<const KeyDecl*> declaredReferences(const KeyDeclFile& file) {
    std::vector<const KeyDecl*> out;
    for (const KeyDecl& d : file.keys)
        if (d.ref != RefTarget::None) out.push_back(&d);
    return out;
}

QStringList declaredKeys(const KeyDeclFile& file, const char* section) {
    QStringList out;
    for (const KeyDecl& d : file.keys)
        if (std::strcmp(d.section, section) == 0) out << QString::fromLatin1(d.key);
    return out;
}

}  // namespace movra
