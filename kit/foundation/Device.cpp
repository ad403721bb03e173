#include "kit/foundation/Device.h"

#include "kit/foundation/AppIdentity.h"
#include "kit/foundation/ProcessInfo.h"

#include <QString>
#include <QSysInfo>

#include <algorithm>
#include <fstream>

namespace kit {

Device& Device::current() {
    static Device device;
    return device;
}

Device::UserInterfaceIdiom Device::userInterfaceIdiom() const {
    if (idiomOverride_)
        return *idiomOverride_;
    const auto& arguments = ProcessInfo::arguments();
    if (AppIdentity::current().environment("IDIOM") == "phone" ||
        std::find(arguments.begin(), arguments.end(), "--phone") != arguments.end())
        return UserInterfaceIdiom::phone;
    return UserInterfaceIdiom::pad;
}

std::string Device::model() const {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string name;
    std::getline(in, name);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\n'))
        name.pop_back();
    return name.empty() ? "Linux desktop" : name;
}

std::string Device::machine() const {
    return QSysInfo::currentCpuArchitecture().toStdString();
}

std::string Device::systemName() const {
    return QSysInfo::productType().toStdString();
}

std::string Device::systemVersion() const {
    return QSysInfo::productVersion().toStdString();
}

} // namespace kit
