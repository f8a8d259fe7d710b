#pragma once
// What the modal one-record settings editors share (parameters are named by
// their address code, prmCode of core/project_model.h): the backup copy that "Отменить настройки" restores and
// that tells whether anything changed, and the writer of <project>.ini
// sections that writes only into a file that is already there.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

#include "platform/ini_keep.h"

namespace movra {

class IniFile;

// The record edited in place and its backup copy.
template <class T>
class RecordBackup {
public:
    explicit RecordBackup(T& record) : record_(record), backup_(record) {}
    T& record() { return record_; }
    const T& record() const { return record_; }
    const T& backup() const { return backup_; }
    void take() { backup_ = record_; }
    void restore() { record_ = backup_; }
    bool changed() const { return !(record_ == backup_); }

private:
    T& record_;
    T backup_;
};

// The lowest and highest group of the parameter system (0 and 99 when it is
// empty: there is no numbering to hold the pickers to).
struct GroupRange {
    int low = 0;
    int high = 99;
};
GroupRange parameterGroupRange();

// Writes the sections `write` makes into <project>.ini (made when the
// project has none) and erases those of `erase` it no longer makes, keeping
// every line that is not the writer's: comments, keys it does not make (or
// `ownsKey` does not claim, for the keys a shorter list no longer has),
// copies of a section get the same values (see writeIniKeeping). False, told to the user, when the
// save failed (something that is no file stands at the name, a failed
// write); true when it was written or when no project is open.
// `saveTo` not empty: a copy of <project>.ini (or a file of these sections
// alone when it has none) is written there instead, telling nothing; the
// project's own file stays as it is.
// `changed`: only the writer's changes are merged into the project's own
// file (see mergeIniKeeping).
bool writeProjectIniSections(const QStringList& erase, const std::function<void(IniFile&)>& write,
                             const QString& saveTo = QString(), const KeptIniKeyOwner& ownsKey = {},
                             const KeptIniLineChanged& changed = {});

}  // namespace movra
