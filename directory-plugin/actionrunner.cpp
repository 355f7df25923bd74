// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "actionrunner.h"

#include "desktoplink.h"
#include "entryidentity.h"
#include "errorbox.h"
#include "targeturl.h"
#include "undorouting.h"

#include <KDirModel>
#include <KFileItem>
#include <KIO/ApplicationLauncherJob>
#include <KIO/CopyJob>
#include <KIO/DeleteJob>
#include <KIO/FileUndoManager>
#include <KIO/Global>
#include <KIO/Job>
#include <KIO/JobUiDelegateFactory>
#include <KIO/OpenUrlJob>
#include <KIO/RestoreJob>
#include <KIO/StatJob>
#include <KPropertiesDialog>
#include <KService>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>

#include <climits>
#include <sys/stat.h>

namespace
{
// How many desktop entries of type Link an open may pass through before it is refused; KIO
// itself follows them without end.
constexpr int maxLinkHops = 8;
// The trash's record of an entry is "<name>.trashinfo", and a file name holds 255 bytes.
constexpr int maxTrashedNameBytes = NAME_MAX - 10;
// How often a job that starts a program is looked at until it gets there, and how long it may
// then take to report the start (KIO's own start takes milliseconds).
constexpr int launchPollInterval = 250;
constexpr int launchReportDelay = 10000;
// Set on a job whose outcome was reported, so that it is reported once.
constexpr char reportedProperty[] = "_corvanta_reported";

// Whether the job has got to starting the program: it is the launcher, or an open job that
// has handed over to one.
bool startsProgram(KJob *job)
{
    if (dynamic_cast<KIO::ApplicationLauncherJob *>(job)) {
        return true;
    }
    const auto children = job->findChildren<KJob *>(QString(), Qt::FindDirectChildrenOnly);
    return std::any_of(children.cbegin(), children.cend(), [](KJob *child) {
        return dynamic_cast<KIO::ApplicationLauncherJob *>(child) != nullptr;
    });
}

KJobUiDelegate *newJobUiDelegate()
{
    if (!FileActions::canShowWidgets()) {
        return nullptr;
    }
    // KIO's delegate asks what a job needs to ask (an application to open with, a name for a
    // conflict) in dialogs that do not block. Its error boxes do block: errors are shown here.
    KJobUiDelegate *delegate = KIO::createDefaultJobUiDelegate(KJobUiDelegate::Flags(), nullptr);
    if (!delegate) {
        return nullptr;
    }
    delegate->setAutoErrorHandlingEnabled(false);
    delegate->setAutoWarningHandlingEnabled(false);
    return delegate;
}

QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

bool exists(const QString &path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QString shown(const QUrl &url)
{
    return url.toDisplayString(QUrl::PreferLocalFile | QUrl::StripTrailingSlash);
}

// The local file that an action on @p target acts on: its own path, or the one KIO lists for
// an entry of another scheme (a desktop:/ entry is a file in ~/Desktop); empty when none.
QString localPathOf(const QUrl &target, const KFileItem &listed)
{
    if (target.isLocalFile()) {
        return withoutTrailingSlash(target.toLocalFile());
    }
    return listed.isNull() ? QString() : withoutTrailingSlash(listed.localPath());
}

enum class Action {
    Unknown,
    Open,
    OpenContaining,
    CopyLocation,
    Trash,
    Restore,
    Delete,
    Properties,
    OpenWith,
};

Action actionFor(const QString &actionId, const FileActions::ListOptions &options)
{
    if (actionId.isEmpty() || actionId == QLatin1String("_corvanta_open")) {
        return Action::Open;
    }
    if (actionId == QLatin1String("_corvanta_open_containing")) {
        return Action::OpenContaining;
    }
    if (actionId == QLatin1String("_corvanta_copy_location")) {
        return Action::CopyLocation;
    }
    if (actionId == QLatin1String("_corvanta_trash")) {
        return Action::Trash;
    }
    if (actionId == QLatin1String("_corvanta_restore")) {
        return Action::Restore;
    }
    if (actionId == QLatin1String("_corvanta_properties")) {
        return Action::Properties;
    }
    // The opt-in actions exist only where the model lists them.
    if (actionId == QLatin1String("_corvanta_delete") && options.permanentDelete) {
        return Action::Delete;
    }
    if (actionId == QLatin1String("_corvanta_open_with") && options.openWith) {
        return Action::OpenWith;
    }
    return Action::Unknown;
}
}

ActionRunner::ActionRunner(KDirModel *dirModel, QObject *parent)
    : QObject(parent)
    , m_dirModel(dirModel)
{
}

bool ActionRunner::trigger(const KFileItem &rowItem, const QUrl &rowUrl, const QString &actionId, const QVariant &actionArgument, const Settings &settings)
{
    const Action action = actionFor(actionId, settings.list);
    if (action == Action::Unknown) {
        return false;
    }
    const QString id = actionId.isEmpty() ? QStringLiteral("_corvanta_open") : actionId;

    QUrl target = rowUrl;
    QString service;
    if (actionArgument.canConvert<QVariantMap>()) {
        const QVariantMap argument = actionArgument.toMap();
        const auto it = argument.constFind(QStringLiteral("url"));
        if (it != argument.constEnd()) {
            target = it->toUrl();
        }
        service = argument.value(QStringLiteral("service")).toString();
    }
    if (!isSafeActionTarget(target)) {
        report(id, target, false, QObject::tr("%1 is not a location that an action goes to.").arg(target.toDisplayString()));
        return false;
    }

    const KFileItem listed = listedItem(rowItem, target);
    const bool showErrors = settings.showErrorDialogs && FileActions::canShowWidgets();
    switch (action) {
    case Action::Open:
        return open(target, listed, id, showErrors);
    case Action::OpenContaining:
        return openContaining(target, listed, id, showErrors);
    case Action::CopyLocation:
        copyLocation(target, id);
        return false;
    case Action::Trash:
        return trash(target, listed, id, showErrors);
    case Action::Restore:
        return restore(target, listed, id, showErrors);
    case Action::Delete:
        return remove(target, listed, id, showErrors);
    case Action::Properties:
        showProperties(target, listed, id);
        return false;
    case Action::OpenWith:
        return openWith(target, listed, service, id, showErrors);
    case Action::Unknown:
        break;
    }
    return false;
}

KFileItem ActionRunner::listedItem(const KFileItem &rowItem, const QUrl &url) const
{
    if (!rowItem.isNull() && rowItem.url() == url) {
        return rowItem;
    }
    if (!m_dirModel) {
        return KFileItem();
    }
    // The model's root index stands for the listed folder itself, no entry of it.
    const QModelIndex index = m_dirModel->indexForUrl(url);
    return index.isValid() ? m_dirModel->itemForIndex(index) : KFileItem();
}

// Where the target lies: in the trash only as a listed entry of it, and nowhere in a trash
// folder's files.
QString ActionRunner::placeProblem(const QUrl &target, const KFileItem &listed, TrashLocation::Links links) const
{
    if (isTrashUrl(target)) {
        if (!isTrashEntryUrl(target)) {
            return QObject::tr("%1 is not an entry of the trash itself; only those are acted on.").arg(target.toDisplayString());
        }
        if (listed.isNull()) {
            return QObject::tr("%1 is not an entry of the listed folder.").arg(target.toDisplayString());
        }
        // The trash worker forgets an entry that it is asked about and cannot find.
        const QString local = withoutTrailingSlash(listed.localPath());
        if (!local.isEmpty() && !exists(local)) {
            return KIO::buildErrorString(KIO::ERR_DOES_NOT_EXIST, target.toDisplayString());
        }
        return QString();
    }
    const QString local = localPathOf(target, listed);
    if (!local.isEmpty() && TrashLocation::contains(local, links)) {
        return QObject::tr("%1 is inside a trash folder; the trash's own files are left alone.").arg(local);
    }
    return QString();
}

QString ActionRunner::identityProblem(const QUrl &target, const KFileItem &listed) const
{
    if (listed.isNull() || isTrashUrl(target)) {
        return QString();
    }
    const QString local = localPathOf(target, listed);
    return local.isEmpty() ? QString() : EntryIdentity::problem(listed, local);
}

// Opening a desktop entry of type Link opens its URL, and that one's, and so on: each must be
// a target that an open may go to.
QString ActionRunner::linkProblem(const QUrl &target, const KFileItem &listed) const
{
    QUrl url = target;
    KFileItem item = listed;
    for (int hops = 0;; ++hops) {
        const QString local = localPathOf(url, item);
        if (local.isEmpty()) {
            return QString();
        }
        const DesktopLink::Target link = DesktopLink::follow(local);
        if (!link.problem.isEmpty()) {
            return link.problem;
        }
        if (link.url.isEmpty()) {
            return QString();
        }
        if (hops == maxLinkHops) {
            return QObject::tr("%1 leads through too many links.").arg(shown(target));
        }
        const QString why = QObject::tr("%1 is a link to %2, which is not opened: %3");
        if (!isSafeActionTarget(link.url)) {
            return why.arg(local, link.url.toDisplayString(), QObject::tr("it is not a location that an action goes to."));
        }
        item = listedItem(KFileItem(), link.url);
        const QString problem = placeProblem(link.url, item, TrashLocation::Links::All);
        if (!problem.isEmpty()) {
            return why.arg(local, link.url.toDisplayString(), problem);
        }
        url = link.url;
    }
}

bool ActionRunner::open(const QUrl &target, const KFileItem &listed, const QString &actionId, bool showErrors)
{
    QString problem = placeProblem(target, listed, TrashLocation::Links::All);
    if (problem.isEmpty()) {
        problem = identityProblem(target, listed);
    }
    if (problem.isEmpty()) {
        problem = linkProblem(target, listed);
    }
    if (!problem.isEmpty()) {
        report(actionId, target, false, problem);
        return false;
    }
    // Running executables stays off (the job's default): opening a file never runs it.
    auto *job = new KIO::OpenUrlJob(target);
    job->setUiDelegate(newJobUiDelegate());
    watch(job, actionId, target, showErrors, Launch::Yes);
    job->start();
    return true;
}

bool ActionRunner::openContaining(const QUrl &target, const KFileItem &listed, const QString &actionId, bool showErrors)
{
    const QUrl folder = target.adjusted(QUrl::RemoveFilename);
    QString problem = isTrashUrl(target) ? placeProblem(target, listed, TrashLocation::Links::All) : QString();
    if (problem.isEmpty() && folder.isLocalFile() && TrashLocation::contains(folder.toLocalFile(), TrashLocation::Links::All)) {
        problem = QObject::tr("%1 is inside a trash folder; the trash's own files are left alone.").arg(shown(folder));
    }
    if (!problem.isEmpty()) {
        report(actionId, target, false, problem);
        return false;
    }
    auto *job = new KIO::OpenUrlJob(folder);
    job->setUiDelegate(newJobUiDelegate());
    watch(job, actionId, target, showErrors, Launch::Yes);
    job->start();
    return true;
}

bool ActionRunner::trash(const QUrl &target, const KFileItem &listed, const QString &actionId, bool showErrors)
{
    if (isTrashUrl(target)) {
        report(actionId, target, false, QObject::tr("%1 is in the trash already.").arg(target.toDisplayString()));
        return false;
    }
    // A link goes to the trash itself: only the folders above it are resolved.
    QString problem = placeProblem(target, listed, TrashLocation::Links::OfParents);
    if (problem.isEmpty()) {
        problem = identityProblem(target, listed);
    }
    if (!problem.isEmpty()) {
        report(actionId, target, false, problem);
        return false;
    }
    // KIO's trash holds local files: an entry of another scheme goes by its local file.
    const QString local = localPathOf(target, listed);
    // The trash records each entry in a file named after it; KIO fails to write that one.
    const QString name = local.mid(local.lastIndexOf(QLatin1Char('/')) + 1);
    if (QFile::encodeName(name).size() > maxTrashedNameBytes) {
        report(actionId,
               target,
               false,
               QObject::tr("%1 cannot be moved to the trash: its name is too long for the trash to record it (at most %2 bytes).")
                   .arg(name)
                   .arg(maxTrashedNameBytes));
        return false;
    }
    const QUrl source = target.isLocalFile() || local.isEmpty() ? target : QUrl::fromLocalFile(local);
    KIO::CopyJob *job = KIO::trash(source, KIO::DefaultFlags);
    if (!job) {
        report(actionId, target, false, KIO::buildErrorString(KIO::ERR_CANNOT_DELETE, shown(target)));
        return false;
    }
    job->setUiDelegate(newJobUiDelegate());
    KIO::FileUndoManager::self()->recordJob(KIO::FileUndoManager::Trash, {source}, QUrl(QStringLiteral("trash:/")), job);
    watch(job, actionId, target, showErrors);
    job->start();
    return true;
}

bool ActionRunner::restore(const QUrl &target, const KFileItem &listed, const QString &actionId, bool showErrors)
{
    if (!isTrashUrl(target)) {
        report(actionId, target, false, QObject::tr("%1 is not in the trash.").arg(shown(target)));
        return false;
    }
    const QString problem = placeProblem(target, listed, TrashLocation::Links::OfParents);
    if (!problem.isEmpty()) {
        report(actionId, target, false, problem);
        return false;
    }
    KIO::RestoreJob *job = KIO::restoreFromTrash({target});
    job->setUiDelegate(newJobUiDelegate());
    watch(job, actionId, target, showErrors);
    job->start();
    return true;
}

bool ActionRunner::remove(const QUrl &target, const KFileItem &listed, const QString &actionId, bool showErrors)
{
    QString problem = placeProblem(target, listed, TrashLocation::Links::OfParents);
    if (problem.isEmpty()) {
        problem = identityProblem(target, listed);
    }
    if (!problem.isEmpty()) {
        report(actionId, target, false, problem);
        return false;
    }
    KIO::DeleteJob *job = KIO::del(target);
    job->setUiDelegate(newJobUiDelegate());
    watch(job, actionId, target, showErrors);
    job->start();
    return true;
}

bool ActionRunner::openWith(const QUrl &target, const KFileItem &listed, const QString &service, const QString &actionId, bool showErrors)
{
    QString problem = placeProblem(target, listed, TrashLocation::Links::All);
    if (problem.isEmpty()) {
        problem = identityProblem(target, listed);
    }
    KService::Ptr application;
    if (problem.isEmpty() && service.isEmpty() && !FileActions::canShowWidgets()) {
        problem = QObject::tr("Choosing an application needs a QApplication host.");
    }
    if (problem.isEmpty() && !service.isEmpty()) {
        // Installed applications only: a menu id, never a file that the caller names.
        application = KService::serviceByMenuId(service);
        if (!application || !application->isApplication()) {
            problem = QObject::tr("No application %1 is installed.").arg(service);
        }
    }
    if (!problem.isEmpty()) {
        report(actionId, target, false, problem);
        return false;
    }
    // Without an application the job asks for one in KIO's chooser, which does not block.
    auto *job = application ? new KIO::ApplicationLauncherJob(application) : new KIO::ApplicationLauncherJob();
    job->setUrls({target});
    job->setUiDelegate(newJobUiDelegate());
    // Without an application, the job waits for the user's choice first.
    watch(job, actionId, target, showErrors, application ? Launch::Yes : Launch::No);
    job->start();
    return true;
}

void ActionRunner::showProperties(const QUrl &target, const KFileItem &listed, const QString &actionId)
{
    QString problem;
    if (!FileActions::canShowWidgets()) {
        problem = QObject::tr("The properties dialog needs a QApplication host.");
    }
    if (problem.isEmpty()) {
        problem = placeProblem(target, listed, TrashLocation::Links::All);
    }
    if (problem.isEmpty()) {
        problem = identityProblem(target, listed);
    }
    if (!problem.isEmpty()) {
        report(actionId, target, false, problem);
        return;
    }
    // Not modal: KIO's modal dialog runs a nested event loop until it is closed. The dialog
    // deletes itself when closed.
    if (!listed.isNull()) {
        KPropertiesDialog::showDialog(listed, nullptr, false);
        report(actionId, target, true, QString());
        return;
    }
    // For a URL that is not listed KIO's dialog would ask about the entry in a nested event
    // loop: the entry is asked about first, and the dialog shown when the answer comes. As
    // KIO's dialog does, it is shown also when the answer is an error.
    KIO::StatJob *job = KIO::stat(target, KIO::HideProgressInfo);
    job->setUiDelegate(nullptr);
    connect(job, &KJob::result, this, [this, job, target, actionId] {
        const KFileItem item = job->error() ? KFileItem(target) : KFileItem(job->statResult(), target);
        KPropertiesDialog::showDialog(item, nullptr, false);
        Q_EMIT actionFinished(actionId, target, true, QString());
    });
}

void ActionRunner::copyLocation(const QUrl &target, const QString &actionId)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        report(actionId, target, false, QObject::tr("There is no clipboard."));
        return;
    }
    // The clipboard is readable by every program: a password must not travel with the URL.
    clipboard->setText(target.toString(QUrl::RemovePassword), QClipboard::Clipboard);
    report(actionId, target, true, QString());
}

bool ActionRunner::rename(const KFileItem &item, const QString &newName, const Settings &settings)
{
    // As KDirModel's own rename: nothing to do, and done.
    if (newName.isEmpty() || newName == item.text() || newName == QLatin1String(".") || newName == QLatin1String("..")) {
        return true;
    }
    const QString actionId = QStringLiteral("_corvanta_rename");
    const QUrl url = item.url();
    QUrl newUrl = url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
    // A "/" in a name becomes a look-alike (U+2044), as KIO writes it.
    newUrl.setPath(newUrl.path() + QLatin1Char('/') + KIO::encodeFileName(newName));
    if (!isSafeActionTarget(url) || !isSafeActionTarget(newUrl)) {
        report(actionId, url, false, QObject::tr("%1 is not a name that an entry can have.").arg(newName));
        return false;
    }
    QString problem = placeProblem(url, item, TrashLocation::Links::OfParents);
    if (problem.isEmpty()) {
        problem = identityProblem(url, item);
    }
    // KIO would ask what to do in a dialog; a rename onto another entry is refused instead.
    if (problem.isEmpty() && newUrl.isLocalFile() && exists(newUrl.toLocalFile())) {
        problem = KIO::buildErrorString(KIO::ERR_FILE_ALREADY_EXIST, shown(newUrl));
    }
    if (!problem.isEmpty()) {
        report(actionId, url, false, problem);
        return false;
    }
    // KIO's undo of KIO::rename does nothing (KDirModel's own rename records one); a move
    // records each renamed entry, and its undo renames them back.
    KIO::CopyJob *job = KIO::moveAs(url, newUrl, url.isLocalFile() ? KIO::HideProgressInfo : KIO::DefaultFlags);
    job->setUiDelegate(newJobUiDelegate());
    KIO::FileUndoManager::self()->recordJob(KIO::FileUndoManager::Rename, {url}, newUrl, job);
    watch(job, actionId, url, settings.showErrorDialogs && FileActions::canShowWidgets());
    job->start();
    return true;
}

bool ActionRunner::undo(const Settings &settings)
{
    const bool showBoxes = settings.showErrorDialogs && FileActions::canShowWidgets();
    return UndoRouting::instance()->undo(this, showBoxes, [this](bool success, const QString &errorString) {
        Q_EMIT actionFinished(QStringLiteral("_corvanta_undo"), QUrl(), success, errorString);
    });
}

void ActionRunner::watch(KJob *job, const QString &actionId, const QUrl &url, bool showErrors, Launch launch)
{
    // finished() comes once for every end, a kill included; result() not after a quiet kill.
    connect(job, &KJob::finished, this, [this, actionId, url, showErrors](KJob *finished) {
        if (finished->property(reportedProperty).toBool()) {
            return;
        }
        finished->setProperty(reportedProperty, true);
        const int error = finished->error();
        const QString errorString = error ? finished->errorString() : QString();
        if (error && showErrors && error != KJob::KilledJobError && error != KIO::ERR_USER_CANCELED) {
            showErrorBox(errorString);
        }
        Q_EMIT actionFinished(actionId, url, error == 0, errorString);
    });
    if (showErrors) {
        connect(job, &KJob::warning, this, [](KJob *, const QString &message) {
            showWarningBox(message);
        });
    }
    if (launch == Launch::Yes) {
        watchLaunch(job, actionId, url);
    }
}

// KIO (5.103 to 6.13) learns that a program started from a queued call that asks the process
// for its id: a program whose end was seen first (one that ends at once, a launcher handing
// over to a running instance, on a busy GUI thread) has none by then, and the job waits for
// good. A job that got to starting the program and still waits after launchReportDelay is
// reported as done (the program was started: a failed start ends the job with an error) and
// ended.
void ActionRunner::watchLaunch(KJob *job, const QString &actionId, const QUrl &url)
{
    // Children of the job: they end with it.
    auto *poll = new QTimer(job);
    auto *deadline = new QTimer(job);
    deadline->setSingleShot(true);
    deadline->setInterval(launchReportDelay);
    connect(poll, &QTimer::timeout, job, [job, poll, deadline] {
        if (startsProgram(job)) {
            poll->stop();
            deadline->start();
        }
    });
    connect(deadline, &QTimer::timeout, this, [this, job, actionId, url] {
        if (job->property(reportedProperty).toBool()) {
            return;
        }
        job->setProperty(reportedProperty, true);
        Q_EMIT actionFinished(actionId, url, true, QString());
        // An open job ends with its launcher; a launcher cannot be killed, and is deleted.
        if (!job->kill(KJob::Quietly)) {
            job->deleteLater();
        }
    });
    poll->start(launchPollInterval);
}

void ActionRunner::report(const QString &actionId, const QUrl &url, bool success, const QString &errorString)
{
    QMetaObject::invokeMethod(
        this,
        [this, actionId, url, success, errorString] {
            Q_EMIT actionFinished(actionId, url, success, errorString);
        },
        Qt::QueuedConnection);
}
