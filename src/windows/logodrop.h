#pragma once

#include <QString>
#include <QStringList>

namespace quorvex {

// The rule for pictures dropped on the logo window. Each dropped name is split at full stops and
// its second part (between the first and the second full stop, counting in the whole path) must
// be exactly "JPG", "jpg", "jpe" or "jpeg"; the first name that fails stops the drop. Only a drop
// of exactly one name loads a picture.
struct LogoDropDecision
{
    bool refused = false;   // "Arquivo não é JPG" is shown
    QString lastSecondPart; // the second part of the last name tested
    QString fileToLoad;     // empty when nothing is to be loaded
};

LogoDropDecision decideLogoDrop(const QStringList& droppedNames);
QString secondNamePart(const QString& name);

inline constexpr const char* kNotJpegMessage = "Arquivo não é JPG";

} // namespace quorvex
