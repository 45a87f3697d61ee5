#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/TypeRegistry.h"

using engine::BindingFlags;
using engine::MemberAccess;
using engine::TypeInfo;
using engine::TypeRegistry;

namespace regtest {

struct IBase {
    virtual ~IBase() = default;
    virtual int Value() = 0;
};
struct IDerived : virtual IBase {
    virtual int More() = 0;
};
struct IOther {
    virtual ~IOther() = default;
};

class PrivateFactory : public IDerived {
    ENGINE_TYPE_REGISTRY_ACCESS;

public:
    int Value() override { return 1; }
    int More() override { return 2; }

private:
    static std::shared_ptr<IBase> CreateInstance() { return std::make_shared<PrivateFactory>(); }
};

class ProtectedFactory : public IBase {
    ENGINE_TYPE_REGISTRY_ACCESS;

public:
    int Value() override { return 3; }

protected:
    static int CreateInstance() { return 33; }
};

class PublicFactory : public IBase {
public:
    int Value() override { return 4; }
    static int CreateInstance() { return 44; }
};

class NoFactory : public IBase {
public:
    int Value() override { return 5; }
};

// A non-public factory without the access macro stays invisible to the registry.
class HiddenFactory : public IBase {
public:
    int Value() override { return 6; }

private:
    [[maybe_unused]] static int CreateInstance() { return 66; }
};

class AbstractImpl : public IBase {
    ENGINE_TYPE_REGISTRY_ACCESS;
    static std::shared_ptr<IBase> CreateInstance() { return nullptr; }
};

class StaticallyRegistered : public IOther {};

}  // namespace regtest

ENGINE_REGISTER_CLASS(regtest::StaticallyRegistered, regtest::IOther);

namespace {

std::vector<std::string> Names(const std::vector<std::shared_ptr<const TypeInfo>>& types) {
    std::vector<std::string> out;
    for (const auto& t : types) out.push_back(t->Name() + "@" + t->LibraryName());
    return out;
}

}  // namespace

TEST(TypeRegistryTest, ListsLibrariesInLoadOrderThenTypesInRegistrationOrder) {
    engine::ScopedTypeRegistry isolated;
    using namespace regtest;
    TypeRegistry::Register(TypeInfo::Class<PrivateFactory, IDerived>());
    {
        TypeRegistry::LibraryScope second("second");
        TypeRegistry::Register(TypeInfo::Class<PublicFactory, IBase>());
        {
            TypeRegistry::LibraryScope third("third");
            TypeRegistry::Register(TypeInfo::Class<NoFactory, IBase>());
        }
        TypeRegistry::Register(TypeInfo::Class<ProtectedFactory, IBase>());
    }
    { TypeRegistry::LibraryScope empty("empty"); }
    // The host stays first, whenever its types are registered.
    TypeRegistry::Register(TypeInfo::Class<HiddenFactory, IBase>());
    {
        TypeRegistry::LibraryScope again("second");
        TypeRegistry::Register(TypeInfo::Interface<IBase>());
        // A second registration of a type in one library keeps the first description.
        auto kept = TypeRegistry::Register(TypeInfo::Class<PublicFactory>());
        EXPECT_EQ(kept->DeclaredInterfaces().size(), 1u);
    }

    EXPECT_EQ(TypeRegistry::Libraries(), (std::vector<std::string>{"host", "second", "third", "empty"}));
    EXPECT_EQ(Names(TypeRegistry::GetTypes()),
              (std::vector<std::string>{"PrivateFactory@host", "HiddenFactory@host", "PublicFactory@second",
                                        "ProtectedFactory@second", "IBase@second", "NoFactory@third"}));
    EXPECT_EQ(Names(TypeRegistry::GetTypes("third")), (std::vector<std::string>{"NoFactory@third"}));
    EXPECT_TRUE(TypeRegistry::GetTypes("empty").empty());
    EXPECT_TRUE(TypeRegistry::GetTypes("unknown").empty());
}

TEST(TypeRegistryTest, FactoryAccessIsWhatTheCompilerSees) {
    using namespace regtest;
    struct Case {
        TypeInfo type;
        bool found;
        MemberAccess access;
        int result;
    };
    const Case cases[] = {
        {TypeInfo::Class<ProtectedFactory>(), true, MemberAccess::NonPublic, 33},
        {TypeInfo::Class<PublicFactory>(), true, MemberAccess::Public, 44},
        {TypeInfo::Class<NoFactory>(), false, MemberAccess::Public, 0},
        {TypeInfo::Class<HiddenFactory>(), false, MemberAccess::Public, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.Name());
        const auto* any = c.type.GetStaticMethod("CreateInstance", BindingFlags::Any);
        ASSERT_EQ(any != nullptr, c.found);
        if (!any) continue;
        EXPECT_EQ(any->access, c.access);
        const bool isPublic = c.access == MemberAccess::Public;
        EXPECT_EQ(c.type.GetStaticMethod("CreateInstance", BindingFlags::Public) != nullptr, isPublic);
        EXPECT_EQ(c.type.GetStaticMethod("CreateInstance", BindingFlags::NonPublic) != nullptr, !isPublic);
        EXPECT_EQ(any->returnType, std::type_index(typeid(int)));
        EXPECT_EQ(std::any_cast<int>(any->Invoke()), c.result);
        EXPECT_EQ(c.type.GetStaticMethod("createinstance", BindingFlags::Any), nullptr);
    }

    // A private factory is called through the registry and returns what it made.
    const TypeInfo priv = TypeInfo::Class<PrivateFactory, IDerived>();
    const auto* factory = priv.GetStaticMethod("CreateInstance", BindingFlags::NonPublic);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory->access, MemberAccess::NonPublic);
    std::any made = factory->Invoke();
    auto* object = std::any_cast<std::shared_ptr<IBase>>(&made);
    ASSERT_NE(object, nullptr);
    ASSERT_NE(*object, nullptr);
    EXPECT_EQ((*object)->Value(), 1);
}

TEST(TypeRegistryTest, InterfacesIncludeWhatRegisteredInterfacesExtend) {
    engine::ScopedTypeRegistry isolated;
    using namespace regtest;
    auto impl = TypeRegistry::Register(TypeInfo::Class<PrivateFactory, IDerived>());
    // Until IDerived is registered, only the declared interface is known.
    EXPECT_FALSE(impl->IsAssignableTo<IBase>());
    TypeRegistry::Register(TypeInfo::Interface<IDerived, IBase>());
    auto base = TypeRegistry::Register(TypeInfo::Interface<IBase>());

    EXPECT_EQ(impl->GetInterfaces(), (std::vector<std::type_index>{typeid(IDerived), typeid(IBase)}));
    EXPECT_TRUE(impl->IsAssignableTo<IBase>());
    EXPECT_TRUE(impl->IsAssignableTo<PrivateFactory>());
    EXPECT_FALSE(impl->IsAssignableTo<IOther>());
    EXPECT_FALSE(impl->IsInterface());
    EXPECT_FALSE(impl->IsAbstract());

    EXPECT_TRUE(base->IsInterface());
    EXPECT_TRUE(base->IsAbstract());
    const TypeInfo abstractImpl = TypeInfo::Class<AbstractImpl, IBase>();
    EXPECT_TRUE(abstractImpl.IsAbstract());
    EXPECT_FALSE(abstractImpl.IsInterface());

    EXPECT_EQ(TypeRegistry::FindType("regtest.IDerived")->Type(), std::type_index(typeid(IDerived)));
    EXPECT_EQ(TypeRegistry::FindType(typeid(PrivateFactory)), impl);
    EXPECT_EQ(TypeRegistry::FindType("IDerived"), nullptr);
    EXPECT_EQ(impl->FullName(), "regtest.PrivateFactory");
    EXPECT_EQ(impl->Name(), "PrivateFactory");
}

TEST(TypeRegistryTest, RegistrationObjectsRegisterIntoTheHostAndTestsCanHideThem) {
    auto find = [] { return TypeRegistry::FindType(typeid(regtest::StaticallyRegistered)); };
    ASSERT_NE(find(), nullptr);
    EXPECT_EQ(find()->LibraryName(), TypeRegistry::kHostLibrary);
    EXPECT_TRUE(find()->IsAssignableTo<regtest::IOther>());
    {
        engine::ScopedTypeRegistry isolated;
        EXPECT_EQ(find(), nullptr);
        EXPECT_EQ(TypeRegistry::Libraries(), std::vector<std::string>{"host"});
    }
    EXPECT_NE(find(), nullptr);
}

TEST(TypeRegistryTest, LibraryScopeBelongsToTheThreadThatOpenedIt) {
    engine::ScopedTypeRegistry isolated;
    TypeRegistry::LibraryScope scope("game");
    std::thread other([] { TypeRegistry::Register(TypeInfo::Class<regtest::NoFactory>()); });
    other.join();
    TypeRegistry::Register(TypeInfo::Class<regtest::PublicFactory>());
    EXPECT_EQ(Names(TypeRegistry::GetTypes()), (std::vector<std::string>{"NoFactory@host", "PublicFactory@game"}));
}
