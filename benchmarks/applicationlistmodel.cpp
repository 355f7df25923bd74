// SPDX-FileCopyrightText: 2026 The Corvanta developers
// SPDX-License-Identifier: LGPL-2.1-or-later

#include "applicationlistmodel.h"

#include <KService>

namespace
{
// Serves a fixed list of applications through a Qt list model. The list comes either from a
// generator, which draws names and texts from the tables below with a constant seed, or from
// KService, and is handed to the constructor. The constructor derives one search text per
// application, and data() reads both vectors with the same row number. They must therefore keep
// the same length and order; nothing here changes them after construction.
constexpr const char *namePrefixes[] = {"K",    "G",    "Libre", "Open", "Smart", "Quick", "Dark", "Sun", "Blue", "Tex",  "Note", "Hyper",
                                        "Mega", "Nano", "Ström", "Café", "Über",  "Zen",   "Ark",  "Pix", "Vox",  "Text", "Ko",   "Ω"};
constexpr const char *nameStems[] = {"edit", "write", "view", "paint", "play", "mail", "chat",  "calc",   "term", "draw", "book", "code",
                                     "scan", "sync",  "map",  "cast",  "shot", "tune", "maker", "studio", "pad",  "desk", "flow", "ter"};
constexpr const char *genericNames[] = {"Text Editor",      "Web Browser",  "Image Viewer",       "Music Player",    "Terminal",
                                        "File Manager",     "Calculator",   "Email Client",       "Video Player",    "Document Viewer",
                                        "Spreadsheet",      "Presentation", "Archive Manager",    "Screenshot Tool", "Font Viewer",
                                        "Éditeur de texte", "Dateimanager", "Текстовый редактор", "画像ビューア",    "Office Suite"};
constexpr const char *words[] = {"text",  "texture", "context",   "editor",   "extended", "files",   "images", "music",   "browse", "the",
                                 "web",   "write",   "documents", "view",     "manage",   "your",    "photos", "videos",  "play",   "and",
                                 "with",  "fast",    "simple",    "powerful", "tool",     "for",     "system", "network", "notes",  "tasks",
                                 "Größe", "élan",    "naïve",     "Ärger",    "日本語",   "données", "código", "exten",   "tex",    "edit"};

// xorshift32: the same sequence on every machine, unlike the standard engines' distributions.
quint32 nextRandom(quint32 &state)
{
    // The state must not be zero: shifts and XORs of zero give zero, and each later draw would be
    // the same.
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

template<typename T, size_t N>
QString pick(const T (&table)[N], quint32 &state)
{
    // The table's length N is deduced, so a table can grow without a change here, but growing it
    // changes which entries are drawn. The entries are UTF-8, with several outside ASCII.
    return QString::fromUtf8(table[nextRandom(state) % N]);
}
}

ApplicationListModel::ApplicationListModel(const QVector<Application> &applications, QObject *parent)
    : QAbstractListModel(parent)
    , m_applications(applications)
{
    // Kept as the other values are: a model that offers such a role has it at hand.
    m_searchTexts.reserve(applications.size());
    for (const Application &application : applications) {
        m_searchTexts.append(searchText(application.name, application.comment, application.keywords));
    }
}

ApplicationListModel::~ApplicationListModel() = default;

QVector<ApplicationListModel::Application> ApplicationListModel::generate(int count)
{
    QVector<Application> applications;
    applications.reserve(count);
    // One state runs through the whole loop, so adding or removing a single draw changes the
    // applications that follow.
    quint32 state = 0x9e3779b9u;
    for (int index = 0; index < count; ++index) {
        Application application;
        application.name = pick(namePrefixes, state) + pick(nameStems, state);
        if (nextRandom(state) % 3 == 0) {
            // About one name in three gets a number from 0 to 96; index 100, for example, adds "
            // 3".
            application.name += QLatin1Char(' ') + QString::number(index % 97);
        }
        application.genericName = pick(genericNames, state);
        // Gives 4 to 12 words. The minimum keeps comment.first() below valid.
        const int commentWords = 4 + int(nextRandom(state) % 9);
        QStringList comment;
        for (int word = 0; word < commentWords; ++word) {
            comment.append(pick(words, state));
        }
        comment.first()[0] = comment.first().at(0).toUpper();
        application.comment = comment.join(QLatin1Char(' '));
        // Gives 0 to 8 keywords; the same word may be drawn twice.
        const int keywordCount = int(nextRandom(state) % 9);
        for (int keyword = 0; keyword < keywordCount; ++keyword) {
            application.keywords.append(pick(words, state));
        }
        applications.append(application);
    }
    return applications;
}

QVector<ApplicationListModel::Application> ApplicationListModel::installed()
{
    QVector<Application> applications;
    const KService::List services = KService::allServices();
    for (const KService::Ptr &service : services) {
        if (!service->isApplication() || service->noDisplay()) {
            continue;
        }
        applications.append({service->name(), service->genericName(), service->comment(), service->keywords()});
    }
    return applications;
}

QString ApplicationListModel::searchText(const QString &name, const QString &description, const QStringList &keywords)
{
    // Name "Kate", description "Editor" and keywords "a" and "b" give "Kate\nEditor\na\nb". An
    // empty part still keeps its line break, so without keywords the text ends in "\n".
    return QStringList{name, description, keywords.join(QLatin1Char('\n'))}.join(QLatin1Char('\n'));
}

int ApplicationListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_applications.size();
}

QVariant ApplicationListModel::data(const QModelIndex &index, int role) const
{
    // Rows past the end give an invalid value instead of reaching at(), which requires an index
    // within the list.
    if (!index.isValid() || index.row() >= m_applications.size()) {
        return QVariant();
    }
    const Application &application = m_applications.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return application.name;
    case DescriptionRole:
        return application.comment;
    case KeywordsRole:
        return application.keywords;
    case GenericNameRole:
        return application.genericName;
    case SearchTextRole:
        // Built in the constructor, so reading this role joins no strings.
        return m_searchTexts.at(index.row());
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ApplicationListModel::roleNames() const
{
    // QML and other users that look roles up by name depend on these spellings.
    return {
        {Qt::DisplayRole, QByteArrayLiteral("display")},
        {DescriptionRole, QByteArrayLiteral("description")},
        {KeywordsRole, QByteArrayLiteral("keywords")},
        {GenericNameRole, QByteArrayLiteral("genericName")},
        {SearchTextRole, QByteArrayLiteral("searchText")},
    };
}
