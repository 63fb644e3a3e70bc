/*
 * Builds the two code-list layouts and gives each to a CodeListWindow through the constructors of
 * Tvarosok and Titjsztj. Each subclass adds nothing beyond its layout.
 */
#include "masters/lookups/Titjsztj.h"
#include "masters/lookups/Tvarosok.h"

namespace {

CodeListLayout settlements()
{
    CodeListLayout layout;
    layout.objectName = QStringLiteral("varosok");
    layout.table = QStringLiteral("varosok");
    layout.caption = QStringLiteral("Települések táblázata");
    layout.size = QSize(530, 432);
    // Only the settlement list is centred on the desktop.
    layout.centred = true;
    layout.codeTitle = QStringLiteral("Irszám");
    layout.nameTitle = QStringLiteral("Település neve");
    layout.codeColumnWidth = 70;
    layout.changeCaption = QStringLiteral("Javít");
    // Settlements get no "Listáz" button. Return in their code box moves on to the name.
    layout.listReport = false;
    layout.enterInCodeMovesToName = true;
    return layout;
}

CodeListLayout teaorCodes()
{
    CodeListLayout layout;
    layout.objectName = QStringLiteral("itjsztj");
    layout.table = QStringLiteral("itjsztj");
    layout.caption = QStringLiteral("TEAOR számok táblázata");
    layout.size = QSize(569, 454);
    layout.codeTitle = QStringLiteral("Azonosító");
    layout.nameTitle = QStringLiteral("Megnevezése");
    layout.codeColumnWidth = 120;
    layout.changeCaption = QStringLiteral("Javítja");
    // TEAOR codes can be listed through the report template. Return in their code box is swallowed
    // without moving focus.
    layout.listReport = true;
    layout.enterInCodeMovesToName = false;
    return layout;
}

} // namespace

Tvarosok::Tvarosok(AppContext &context, QWidget *parent) : CodeListWindow(context, settlements(), parent) {}

Titjsztj::Titjsztj(AppContext &context, QWidget *parent) : CodeListWindow(context, teaorCodes(), parent) {}
