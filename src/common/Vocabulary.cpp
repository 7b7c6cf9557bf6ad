#include "Vocabulary.h"

#include <QHash>

namespace {

QString lookUp(const QHash<int, QString>& table, int code)
{
    return table.value(code);
}

const QHash<int, QString>& userTypeNames()
{
    static const QHash<int, QString> table{
        {1, QStringLiteral("注册用户")},    {25, QStringLiteral("代理")},
        {29, QStringLiteral("临时管理员")}, {30, QStringLiteral("房间管理员")},
        {49, QStringLiteral("副室主")},     {50, QStringLiteral("室主")},
        {60, QStringLiteral("区长")},       {70, QStringLiteral("巡管")},
        {80, QStringLiteral("运营")},       {100, QStringLiteral("城主")},
        {200, QStringLiteral("城后")},      {235, QStringLiteral("客服")},
        {255, QStringLiteral("站长")},
    };
    return table;
}

const QHash<int, QString>& userLevelNames()
{
    static const QHash<int, QString> table{
        {100, QStringLiteral("注册用户")},   {1010, QStringLiteral("蓝色VIP")},
        {1020, QStringLiteral("黄色VIP")},   {1030, QStringLiteral("大亨")},
        {1040, QStringLiteral("超级大亨")},  {1050, QStringLiteral("财主")},
        {1060, QStringLiteral("超管")},      {1070, QStringLiteral("至尊")},
        {1080, QStringLiteral("游客")},      {1090, QStringLiteral("尊龙")},
        {1095, QStringLiteral("Ostra靓号")}, {1096, QStringLiteral("麒麟王者")},
        {2010, QStringLiteral("一星主持")},  {2011, QStringLiteral("二星主持")},
        {2012, QStringLiteral("三星主持")},  {2013, QStringLiteral("四星主持")},
        {2014, QStringLiteral("五星主持")},  {2015, QStringLiteral("最佳MC")},
        {2025, QStringLiteral("超级主持")},  {2030, QStringLiteral("风云天后")},
        {2500, QStringLiteral("代理")},
    };
    return table;
}

const QHash<int, QString>& weekStarNames()
{
    static const QHash<int, QString> table{
        {2016, QStringLiteral("鲜花之星")}, {2017, QStringLiteral("香水之星")},
        {2018, QStringLiteral("香吻之星")}, {2019, QStringLiteral("猪头之星")},
        {2020, QStringLiteral("啤酒之星")}, {2021, QStringLiteral("钻戒之星")},
        {2022, QStringLiteral("跑车之星")}, {2023, QStringLiteral("飞机之星")},
    };
    return table;
}

} // namespace

QString GetUserTypeName(int userType)
{
    return lookUp(userTypeNames(), userType & 0xFF);
}

QString GetUserLevelName(int userLevel)
{
    return lookUp(userLevelNames(), userLevel);
}

QString GetWeekStarName(int weekStar)
{
    return lookUp(weekStarNames(), weekStar);
}

QString GetMicModeName(int micMode)
{
    switch (micMode) {
    case 1:
        return QStringLiteral("公麦");
    case 2:
        return QStringLiteral("私麦(所有人可连接麦)");
    case 3:
        return QStringLiteral("私麦(仅VIP可连接麦)");
    case 4:
        return QStringLiteral("私麦(需确认可连接麦)");
    default:
        return QStringLiteral("不在麦");
    }
}

QString GetUserTitle(int userType, int userLevel, int weekStar)
{
    QString title = GetUserLevelName(userLevel);
    switch (userType & 0xFF) {
    case 49:
    case 50:
    case 100:
    case 200:
        title = GetUserTypeName(userType);
        break;
    default:
        break;
    }
    const QString star = GetWeekStarName(weekStar);
    if (title.isEmpty()) {
        title = GetUserTypeName(userType);
        if (title.isEmpty())
            return star;
    } else if (!star.isEmpty()) {
        title += '(' + star + ')';
    }
    return title;
}

bool IsSpecialUser(int userType, int userLevel)
{
    switch (userLevel) {
    case 1050:
    case 1060:
    case 1070:
    case 1090:
    case 1095:
    case 1096:
        return true;
    default:
        break;
    }
    const int type = userType & 0xFF;
    return type == 100 || type == 200;
}
