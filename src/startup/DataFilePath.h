#pragma once

#include <QString>

// A data file's path taken apart the way the start-up, the login and the set-up wizard do:
// the folder is everything up to and including the last separator ("\" or "/"), empty when
// there is none; the name is the text after it, cut before its last dot (the whole text when
// it has no dot).
struct DataFilePath {
    QString folder;
    QString name;

    static DataFilePath split(const QString& path);
    // The folder without its closing separator and the file name with its extension, as the
    // file dialogs want them.
    static QString folderOf(const QString& path, bool withSeparator);
    static QString fileNameOf(const QString& path);
};
