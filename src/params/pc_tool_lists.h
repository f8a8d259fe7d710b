#pragma once
// The two default parameter lists of the maker's PC tool (edit and monitor,
// kept in projectSettings()), their editor's backup, apply and close, and the
// writer of [PrmVelmar], [PrmVelmarCountEditPrm] and
// [PrmVelmarCountMonitorPrm].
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
bool WritePrmVelmarIni();

class PcToolListsEditor {
public:
    // The window's show: the backup copy of both lists.
    void begin();
    std::vector<std::uint16_t>& list(PcList which);
    int count(PcList which) { return int(list(which).size()); }

    // "Добавить": a new entry at the end.
    void add(PcList which, std::uint16_t code);
    // "Редактировать": entry index (from 0) gets the code; false when there is none.
    bool edit(PcList which, int index, std::uint16_t code);
    // "Удалить": removes entry index; false when there is none.
    bool remove(PcList which, int index);

    bool changed() const;
    void cancel();  // "Отменить настройки"
    bool apply();   // "Применить настройки"; false when the INI file could not be saved
    // Close: asked only with changes not applied; "Yes" applies them.
    bool closeNeedsQuestion() const { return changed(); }
    void closeAnswered(bool yes);

private:
    PcToolLists backup_;
};

}  // namespace movra
