#include "app/programdatabase.h"

#include "platform/databasesettings.h"
#include "platform/messagesink.h"
#include "platform/qt/sqldatabase.h"
#include "storage/datamodule.h"
#include "storage/storagefailure.h"

#include <QSettings>

namespace quorvex {

std::unique_ptr<DataModule> openProgramDatabase(const QString& settingsPath, MessageSink& messages)
{
    const DatabaseSettings settings =
        DatabaseSettings::fromSettings(QSettings(settingsPath, QSettings::IniFormat));
    QString why;
    std::unique_ptr<Database> connection = SqlDatabase::connect(settings, &why);
    if (!connection) {
        messages.show(why);
        return nullptr;
    }
    ResultOf<std::unique_ptr<DataModule>, StorageFailure> opened = DataModule::open(std::move(connection));
    if (!opened) {
        messages.show(storageMessage(opened));
        return nullptr;
    }
    std::unique_ptr<DataModule> module = std::move(opened.value());
    if (!module->notice().isEmpty())
        messages.show(module->notice());
    return module;
}

} // namespace quorvex
