// The ECO file on disk as the build and the save read it.
#include "eco/eco_file.h"
#include "eco/eco_internal.h"
#include "core/project_session.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <utility>
#include <limits>
#include <optional>
#include <tuple>
#include <vector>

#include "compiler/attr_spelling.h"
#include "core/build_state.h"
#include "compiler/component_model.h"
#include "core/close_checks.h"
#include "compiler/derived_tables.h"
#include "eco/eco_line.h"
#include "compiler/func_order.h"
#include "compiler/netlist_reader.h"
#include "compiler/param_builder.h"
#include "core/project_file.h"
#include "core/project_model.h"
#include "compiler/journal_params.h"
#include "lang/code_page_check.h"
#include "core/special_param_table.h"
#include "platform/dialogs.h"
#include "platform/file_guard.h"
#include "platform/main_sink.h"
#include "platform/text_file.h"
#include "platform/workstation.h"

namespace movra {

bool readEcoFile(const QString& path, QStringList& lines, QString* error, bool* lastLineEnded) {
    QByteArray bytes;
    if (!readFileBytes(path, bytes, error)) return false;
    // The program never writes an empty ECO file: one of zero bytes lost its
    // changes, and a build from it would silently lack them.
    if (bytes.isEmpty()) {
        if (error) *error = QStringLiteral(u"Файл %1 пуст (0 байт): изменения ECO не прочитаны.").arg(path);
        return false;
    }
    if (const QString encoding = foreignTextEncoding(bytes); !encoding.isEmpty()) {
        if (error) *error = foreignEncodingMessage(path, encoding);
        return false;
    }
    lines = splitTextLines(bytes);
    if (lastLineEnded) *lastLineEnded = bytes.endsWith('\n') || bytes.endsWith('\r');
    // "Создать ECO файл" asks before replacing a change made since by another
    // program (the schematic editor).
    noteFileLoaded(path, bytes);
    return true;
}

}  // namespace movra
