#pragma once
// The two default parameter lists of the maker's PC tool (edit and monitor,
// kept in projectSettings()), their editor's backup, apply and close, and the
// writer of [PrmVelmar], [PrmVelmarCountEditPrm] and
// [PrmVelmarCountMonitorPrm].
#include <QString>

#include <cstdint>
#include <vector>

namespace movra {

enum class PcList { Edit, Monitor };

struct PcToolLists {
    std::vector<std::uint16_t> edit;
    std::vector<std::uint16_t> monitor;
    bool operator==(const PcToolLists&) const = default;
};

// Writes the three sections (only into an existing <project>.ini). False
// when the save failed.
bool WritePrmVelmarIni(const QString& saveTo = QString());  // saveTo: see writeProjectIniSections

class PcToolListsEditor {
public:
    // The window's show: the backup copy of both lists.
    void begin();
    // The lists were read only in part (a count or a row of them damaged, or
    // the file in another encoding): they are neither shown nor edited, and
    // their sections stay as on disk.
    bool refused() const;
    // The window's red line: file, place and value of each damaged one.
    QString damageText() const;
    std::vector<std::uint16_t>& list(PcList which);
    int count(PcList which) { return int(list(which).size()); }

    // "Добавить": a new entry at the end (nothing while refused, as for the two below).
    void add(PcList which, std::uint16_t code);
    // "Редактировать": entry index (from 0) gets the code; false when there is none.
    bool edit(PcList which, int index, std::uint16_t code);
    // "Удалить": removes entry index; false when there is none.
    bool remove(PcList which, int index);

    bool changed() const;
    void cancel();  // "Отменить настройки"
    bool apply();   // "Применить настройки"; false when the INI file could not be saved
    // Close: asked only with changes not applied. "Yes" applies them (false
    // when the write failed: the window stays), "No" puts the lists back.
    bool closeNeedsQuestion() const { return changed(); }
    bool closeAnswered(bool yes);

private:
    PcToolLists backup_;
};

}  // namespace movra
