#pragma once

#include "ResourceExport.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

// Kinds of resource a client may ask for. Every resource lies under the HTML kind, so the kind
// does not enter the address.
enum EResourceType {
    RT_HTML = 0,
    RT_GIF = 1,
    RT_CSS = 2
};

// String resources. The library ships no string table.
enum EStringResource {
    IDS_first = 100
};

// The template library's interface for the report component: the res: address of each report
// template, style sheet and image, and the way back from an address to the resource's bytes.
//
// An address reads "res://" + the application folder + "bin/" + the library's file name + "/"
// + the resource name, all in lower case, with this platform's separators, for example
// res:///opt/quorvel/bin/libresource.so/invoice. Resource names are upper case; Load() finds a
// resource by the lower-cased name at the end of its address.
class RESOURCE_EXPORT ResourceUtil
{
public:
    // The address of the named resource, or an empty value after an error (which is reported
    // in a critical message box titled "Quorvel"). The name is not checked: an unknown name
    // gives a well-formed address that fails only when loaded.
    QVariant ResourceURI(EResourceType resource, const QString& name) const;

    // The string resource id formatted by modPrintf::Printf with subst. Raises ResourceError
    // ResourceNotFound for every id: there is no string table.
    QString ResourceString(EStringResource id, const QVariantList& subst = {}) const;

    // The bytes of the resource an address of this library names; empty (and *ok false) when
    // the address is not one of this library's or the name is not a resource.
    static QByteArray Load(const QString& uri, bool* ok = nullptr);

    // The bytes of a resource by its name (any case); empty when there is none.
    static QByteArray LoadByName(const QString& name, bool* ok = nullptr);

    // Every resource name, in upper case.
    static QStringList ResourceNames();

    // The address rule on its own: appPath ends with a separator.
    static QString ComposeURI(const QString& appPath, const QString& libraryFileName, const QString& name,
                              QChar separator);

    // The application folder (the parent of the program's folder, with a trailing separator)
    // and the file name of this library, as the addresses use them. Raise ResourceError.
    static QString AppPath();
    static QString LibraryFileName();

    // Where errors of ResourceURI go: a reporter receives the title and the text. An empty
    // reporter restores the default, the log; a program with windows installs one that shows a
    // critical message box (this library links no widgets, so a process that only computes loads
    // none).
    using ErrorReporter = std::function<void(const QString& title, const QString& text)>;
    static void SetErrorReporter(ErrorReporter reporter);

    // Replaces the application folder (tests): an empty folder stands for one that cannot be
    // found; std::nullopt restores the real one.
    static void OverrideAppPath(const std::optional<QString>& appPath);
};
