#include "TEmotionManager.h"

#include "AppPaths.h"
#include "UserRights.h"
#include "Vocabulary.h"
#include "XmlCatalogue.h"

void TEmotionManager::Load(const QString& folder)
{
    const QString path = AppPaths::resolve(folder, QStringLiteral("faceconfig.xml"));
    m_tabs.clear();
    m_faces.clear();
    for (const QStringList& tab :
         ReadXmlCatalogue(path, "FaceTab", {{"nType", 2}, {"TabName", 10}}))
        m_tabs.append({tab[0], tab[1]});
    for (const QStringList& face :
         ReadXmlCatalogue(path, "FC", {{"FP", 10}, {"nType", 2}, {"FN", 20}}))
        m_faces.append({face[0], face[1], face[2]});
    m_loaded = true;
}

int FaceTabPosition(const QString& nType)
{
    bool ok = false;
    const int position = nType.trimmed().toInt(&ok);
    return ok ? position : 1;
}

bool MaySendEmotion(int ownType, int ownLevel, const QString& tabCode)
{
    if (tabCode.trimmed() == QLatin1String("1"))
        return true;
    // Registered users are of type 1 whatever their level: a VIP level (the
    // guest level aside) opens the members' faces as the refusal promises.
    return IsVip(ownLevel) || (ownType > 1 && ownLevel > 100);
}
