// placeholder
namespace vorn {}
