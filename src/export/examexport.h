#pragma once

#include "export/exportexam.h"
#include "export/exportformat.h"
#include "platform/filechooser.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorvex {

class MessageSink;

// The types the save dialog of "Exportar exame" offers: one per format, in the order of
// kExportFormats.
std::vector<FileType> exportFileTypes();
// The name offered for an exam: its number followed by the patient's name, made safe as reports'
// names are, with the format's ending.
QString exportFileName(const QString& examNumber, const QString& patientName, ExportFormat format);
// The chosen path with the format's ending: another format's ending is replaced, a name without
// it gets it.
QString exportPath(const QString& chosenPath, ExportFormat format);

// "Exportar exame": an exam that cannot be exported is refused at once; otherwise the user chooses
// the format and the file (offered in `folder` under exportFileName), the exam is written, and
// the user is told the outcome through `messages`. Gives the path written, nothing when the user
// cancelled or the exam could not be written.
std::optional<QString> chooseAndExport(const ExportExam& exam, const QString& folder, FileChooser& chooser,
                                       MessageSink& messages);

} // namespace quorvex
