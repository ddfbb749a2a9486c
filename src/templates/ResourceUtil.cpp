/*
 * Builds the res: addresses of the library's resources and reads resources back from the
 * compiled-in resource tree under ":/Resource/". An address joins the scheme, the application
 * folder from AppPath, "bin", the library file that dladdr names and the resource name, all
 * lower-cased by ComposeURI. Load strips that shared prefix and hands the rest to LoadByName,
 * which upper-cases it. The error reporter and the path override are shared state behind one
 * mutex; each is copied under the lock and used after it is released.
 */
#include "ResourceUtil.h"

#include "ResourceError.h"
#include "modPrintf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <dlfcn.h>

namespace {

const QString ResourceRoot = QStringLiteral(":/Resource/");
const QString Scheme = QStringLiteral("res://");

QMutex& stateMutex()
{
    static QMutex mutex;
    return mutex;
}

ResourceUtil::ErrorReporter& errorReporter()
{
    static ResourceUtil::ErrorReporter reporter;
    return reporter;
}

std::optional<QString>& appPathOverride()
{
    static std::optional<QString> path;
    return path;
}

// The reporter is copied under the lock and called outside it, so a reporter that calls
// SetErrorReporter does not wait on a mutex still held here.
void reportError(const QString& title, const QString& text)
{
    ResourceUtil::ErrorReporter reporter;
    {
        QMutexLocker lock(&stateMutex());
        reporter = errorReporter();
    }
    if (reporter) {
        reporter(title, text);
        return;
    }
    qCritical("%s: %s", qPrintable(title), qPrintable(text));
}

// An address of this library without the resource name, in lower case.
QString addressPrefix()
{
    // The empty name leaves the address ending at the slash after the library file name, which is
    // the prefix every address of this library shares.
    return ResourceUtil::ComposeURI(ResourceUtil::AppPath(), ResourceUtil::LibraryFileName(), QString(),
                                    QDir::separator());   // ends in "/"
}

// The string table of the library: there is none.
QString loadStringResource(int id)
{
    // Raised for every id, so ResourceString never reaches its formatting step and its callers
    // always receive this error.
    throw ResourceError(ResourceError::ResourceNotFound,
                        QStringLiteral("Resource with identifier '%1' not found").arg(id));
}

} // namespace

QString ResourceUtil::ComposeURI(const QString& appPath, const QString& libraryFileName, const QString& name,
                                 QChar separator)
{
    return (Scheme + appPath + QStringLiteral("bin") + separator + libraryFileName + QLatin1Char('/') + name)
        .toLower();
}

QString ResourceUtil::AppPath()
{
    std::optional<QString> overridden;
    {
        QMutexLocker lock(&stateMutex());
        overridden = appPathOverride();
    }
    if (overridden) {
        if (overridden->isEmpty())
            throw ResourceError(ResourceError::PathNotFound, QStringLiteral("The installation folder is not known."));
        return *overridden;
    }
    if (!QCoreApplication::instance())
        throw ResourceError(ResourceError::PathNotFound, QStringLiteral("The installation folder is not known."));
    QDir programFolder(QCoreApplication::applicationDirPath());
    // cdUp fails when the program folder has no parent that exists; a program in /opt/a/bin gives
    // "/opt/a/" once the separator is appended below.
    if (programFolder.path().isEmpty() || !programFolder.cdUp())
        throw ResourceError(ResourceError::PathNotFound, QStringLiteral("The installation folder is not known."));
    QString path = QDir::toNativeSeparators(programFolder.absolutePath());
    if (!path.endsWith(QDir::separator()))
        path += QDir::separator();
    return path;
}

QString ResourceUtil::LibraryFileName()
{
    // Worked out once: dladdr on the address of a function of this library names the shared object
    // holding it. An empty result is kept too, so every later call raises FileNotFound.
    static const QString fileName = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<const void*>(&ResourceUtil::ComposeURI), &info) == 0 || !info.dli_fname)
            return QString();
        return QFileInfo(QFile::decodeName(info.dli_fname)).fileName();
    }();
    if (fileName.isEmpty())
        throw ResourceError(ResourceError::FileNotFound, QStringLiteral("The template library cannot find its own file."));
    return fileName;
}

QVariant ResourceUtil::ResourceURI(EResourceType resource, const QString& name) const
{
    Q_UNUSED(resource);   // every resource lies under the HTML kind
    // Errors are reported, not passed on: a ResourceError keeps its own number, any other
    // std::exception is reported as InvalidArgument, and the caller gets an invalid QVariant.
    try {
        return ComposeURI(AppPath(), LibraryFileName(), name, QDir::separator());
    } catch (const ResourceError& e) {
        reportError(QStringLiteral("Quorvel"), QStringLiteral("Error %1 in ResourceUtil::ResourceURI()\r\n\r\n%2")
                                                   .arg(e.number())
                                                   .arg(e.description()));
    } catch (const std::exception& e) {
        reportError(QStringLiteral("Quorvel"), QStringLiteral("Error %1 in ResourceUtil::ResourceURI()\r\n\r\n%2")
                                                   .arg(ResourceError::InvalidArgument)
                                                   .arg(QString::fromLocal8Bit(e.what())));
    }
    return QVariant();
}

QString ResourceUtil::ResourceString(EStringResource id, const QVariantList& subst) const
{
    return modPrintf::Printf(loadStringResource(id), subst);
}

QByteArray ResourceUtil::LoadByName(const QString& name, bool* ok)
{
    if (ok)
        *ok = false;
    // Names with a slash or backslash are refused, so only files directly under ":/Resource/" can
    // be reached.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return QByteArray();
    // "invoice" and "Invoice" both open ":/Resource/INVOICE"; *ok becomes true only for a file
    // that opened and is not empty.
    QFile file(ResourceRoot + name.toUpper());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray bytes = file.readAll();
    if (ok)
        *ok = !bytes.isEmpty();
    return bytes;
}

QByteArray ResourceUtil::Load(const QString& uri, bool* ok)
{
    if (ok)
        *ok = false;
    QString prefix;
    try {
        prefix = addressPrefix();
    } catch (const ResourceError&) {
        return QByteArray();
    }
    // The prefix is matched without regard to case; for the prefix followed by "invoice" the
    // remainder "invoice" goes to LoadByName.
    if (!uri.startsWith(prefix, Qt::CaseInsensitive))
        return QByteArray();
    return LoadByName(uri.mid(prefix.size()), ok);
}

QStringList ResourceUtil::ResourceNames()
{
    QStringList names = QDir(ResourceRoot).entryList(QDir::Files, QDir::Name);
    return names;
}

void ResourceUtil::SetErrorReporter(ErrorReporter reporter)
{
    QMutexLocker lock(&stateMutex());
    errorReporter() = std::move(reporter);
}

void ResourceUtil::OverrideAppPath(const std::optional<QString>& appPath)
{
    QMutexLocker lock(&stateMutex());
    appPathOverride() = appPath;
}
