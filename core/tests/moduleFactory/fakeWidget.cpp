#include "fakeWidget.h"

#include "moduleFactory/ModuleFactoryFor.h"

// A named namespace, not an anonymous one: the factory class below has
// external linkage, and in a unity unit this file is an included one, where
// GCC warns of a base whose type has internal linkage.
namespace fakeWidget {

struct SprocketRecords
{
    static constexpr uint8_t type = kSprocketType;
    using Config = vnx::RecordKind<vnx_Sprocket_Config_s, 32, 1>;
    using Command = vnx::RecordKind<vnx_Sprocket_Command_s, 32, 1>;
    using Status = vnx::RecordKind<vnx_Sprocket_Status_s, 32, 1>;
    using Format = vnx::RecordKind<vnx_Sprocket_Format_s, 16, 1>;
    using Output = vnx::RecordKind<vnx_Sprocket_Output_s, 16, 1>;
};

} // namespace fakeWidget

VNX_DEFINE_RECORD_FAMILY(Widget, WidgetRecords)
VNX_DEFINE_MODULE_FACTORY(Widget, WidgetModule, WidgetRecords)
VNX_DEFINE_RECORD_FAMILY(Sprocket, ::fakeWidget::SprocketRecords)
VNX_DEFINE_RECORD_ONLY_FACTORY(Sprocket, ::fakeWidget::SprocketRecords)

vnx::ModuleFactoryInterface& widgetFactory()
{
    return vnx::Widget_ModuleFactory::__instance;
}

vnx::ModuleFactoryInterface& sprocketFactory()
{
    return vnx::Sprocket_ModuleFactory::__instance;
}
