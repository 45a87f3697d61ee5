// Plain base classes whose equality is identity: two references are equal only when they are
// the same object. In C++ that is pointer identity, so these classes only forbid copying (a copy
// would be a second identity). ObjectBase is the base of SingletonBase<T>, TaskQueue<T>,
// AssetBundleExt and AppHeader; SingleObject the base of Singleton<T>.
#pragma once

class ObjectBase {
public:
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;
    virtual ~ObjectBase() = default;

protected:
    ObjectBase() = default;
};

class SingleObject {
public:
    SingleObject(const SingleObject&) = delete;
    SingleObject& operator=(const SingleObject&) = delete;
    virtual ~SingleObject() = default;

protected:
    SingleObject() = default;
};
