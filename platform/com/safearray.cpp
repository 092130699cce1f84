#include "platform/com/safearray.h"

#include "platform/com/unknwn.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

namespace {

// The element type sits in a header just before the SAFEARRAY, where callers never look.
struct alignas(16) ArrayHeader {
    VARTYPE vt;
};

ArrayHeader* HeaderOf(SAFEARRAY* array) {
    return reinterpret_cast<ArrayHeader*>(reinterpret_cast<char*>(array) - sizeof(ArrayHeader));
}

// Arrays that SafeArrayCreate made and SafeArrayDestroy has not freed. Only they have the header
// above, and only they may be freed: a SAFEARRAY built elsewhere (a caller's own struct, another
// allocator's) is refused instead of read before its start and handed to free().
struct LiveArrays {
    std::mutex mutex;
    std::unordered_set<const SAFEARRAY*> arrays;
};

LiveArrays& Live() {
    static LiveArrays live;
    return live;
}

bool IsOurs(const SAFEARRAY* array) {
    LiveArrays& live = Live();
    std::lock_guard<std::mutex> guard(live.mutex);
    return live.arrays.count(array) != 0;
}

USHORT FeaturesFor(VARTYPE vt) {
    switch (vt) {
    case VT_BSTR:
        return FADF_BSTR | FADF_HAVEVARTYPE;
    case VT_UNKNOWN:
        return FADF_UNKNOWN | FADF_HAVEVARTYPE;
    case VT_DISPATCH:
        return FADF_DISPATCH | FADF_HAVEVARTYPE;
    case VT_VARIANT:
        return FADF_VARIANT | FADF_HAVEVARTYPE;
    default:
        return FADF_HAVEVARTYPE;
    }
}

// Bound of the dimension counted from 1 at the left.
SAFEARRAYBOUND& BoundOf(SAFEARRAY* array, UINT dim) {
    return array->rgsabound[array->cDims - dim];
}

uint64_t ElementCount(SAFEARRAY* array) {
    uint64_t count = 1;
    for (UINT d = 0; d < array->cDims; ++d)
        count *= array->rgsabound[d].cElements;
    return count;
}

void FreeElement(VARTYPE vt, void* element) {
    switch (vt) {
    case VT_BSTR:
        SysFreeString(*static_cast<BSTR*>(element));
        *static_cast<BSTR*>(element) = nullptr;
        break;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        if (auto* unknown = *static_cast<IUnknown**>(element))
            unknown->Release();
        *static_cast<IUnknown**>(element) = nullptr;
        break;
    case VT_VARIANT:
        VariantClear(static_cast<VARIANT*>(element));
        break;
    default:
        break;
    }
}

// Copies one element from an element slot into a slot of the same type.
HRESULT CopyElement(VARTYPE vt, const void* from, void* to, ULONG size) {
    switch (vt) {
    case VT_BSTR: {
        BSTR text = *static_cast<const BSTR*>(from);
        BSTR copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
        if (text && !copy)
            return E_OUTOFMEMORY;
        *static_cast<BSTR*>(to) = copy;
        return S_OK;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        IUnknown* unknown = *static_cast<IUnknown* const*>(from);
        if (unknown)
            unknown->AddRef();
        *static_cast<IUnknown**>(to) = unknown;
        return S_OK;
    }
    case VT_VARIANT:
        VariantInit(static_cast<VARIANT*>(to));
        return VariantCopy(static_cast<VARIANT*>(to), static_cast<const VARIANT*>(from));
    default:
        std::memcpy(to, from, size);
        return S_OK;
    }
}

}  // namespace

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, const SAFEARRAYBOUND* bounds) {
    const ULONG size = kv::VarTypeSize(vt);
    if (size == 0 || dims == 0 || dims > 0xFFFF || !bounds)
        return nullptr;
    uint64_t count = 1;
    for (UINT d = 0; d < dims; ++d) {
        count *= bounds[d].cElements;
        if (count * size > (uint64_t(1) << 31))
            return nullptr;
    }
    const size_t headerBytes = sizeof(ArrayHeader) + sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
    auto* block = static_cast<char*>(std::calloc(1, headerBytes));
    if (!block)
        return nullptr;
    void* data = count ? std::calloc(size_t(count), size) : nullptr;
    if (count && !data) {
        std::free(block);
        return nullptr;
    }
    new (block) ArrayHeader{vt};
    auto* array = reinterpret_cast<SAFEARRAY*>(block + sizeof(ArrayHeader));
    array->cDims = USHORT(dims);
    array->fFeatures = FeaturesFor(vt);
    array->cbElements = size;
    array->cLocks = 0;
    array->pvData = data;
    for (UINT d = 0; d < dims; ++d)
        array->rgsabound[dims - 1 - d] = bounds[d];
    // calloc'ed memory is a valid empty VARIANT, null BSTR and null pointer already.
    LiveArrays& live = Live();
    std::lock_guard<std::mutex> guard(live.mutex);
    live.arrays.insert(array);
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
    const SAFEARRAYBOUND bound{elements, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* array) {
    if (!array)
        return S_OK;
    if (!IsOurs(array))
        return E_INVALIDARG;
    if (array->cLocks > 0)
        return DISP_E_ARRAYISLOCKED;
    {
        LiveArrays& live = Live();
        std::lock_guard<std::mutex> guard(live.mutex);
        live.arrays.erase(array);
    }
    const VARTYPE vt = HeaderOf(array)->vt;
    const uint64_t count = ElementCount(array);
    auto* data = static_cast<char*>(array->pvData);
    for (uint64_t i = 0; data && i < count; ++i)
        FreeElement(vt, data + i * array->cbElements);
    std::free(array->pvData);
    std::free(HeaderOf(array));
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* source, SAFEARRAY** copy) {
    if (!copy)
        return E_POINTER;
    *copy = nullptr;
    if (!source)
        return S_OK;
    if (!IsOurs(source))
        return E_INVALIDARG;
    const VARTYPE vt = HeaderOf(source)->vt;
    std::vector<SAFEARRAYBOUND> bounds(source->cDims);
    for (UINT d = 1; d <= source->cDims; ++d)
        bounds[d - 1] = BoundOf(source, d);
    SAFEARRAY* result = SafeArrayCreate(vt, source->cDims, bounds.data());
    if (!result)
        return E_OUTOFMEMORY;
    const uint64_t count = ElementCount(source);
    for (uint64_t i = 0; i < count; ++i) {
        const HRESULT hr = CopyElement(vt, static_cast<char*>(source->pvData) + i * source->cbElements,
                                       static_cast<char*>(result->pvData) + i * result->cbElements,
                                       source->cbElements);
        if (FAILED(hr)) {
            SafeArrayDestroy(result);
            return hr;
        }
    }
    *copy = result;
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array) {
    return array ? array->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* array) {
    return array ? array->cbElements : 0;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt) {
    if (!array || !vt || !IsOurs(array))
        return E_INVALIDARG;
    *vt = HeaderOf(array)->vt;
    return S_OK;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
    if (!array || !bound)
        return E_INVALIDARG;
    if (dim < 1 || dim > array->cDims)
        return DISP_E_BADINDEX;
    *bound = BoundOf(array, dim).lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
    if (!array || !bound)
        return E_INVALIDARG;
    if (dim < 1 || dim > array->cDims)
        return DISP_E_BADINDEX;
    const SAFEARRAYBOUND& b = BoundOf(array, dim);
    *bound = LONG(int64_t(b.lLbound) + int64_t(b.cElements) - 1);
    return S_OK;
}

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, const LONG* indices, void** element) {
    if (!array || !indices || !element)
        return E_INVALIDARG;
    uint64_t offset = 0;
    uint64_t stride = 1;
    for (UINT d = 1; d <= array->cDims; ++d) {
        const SAFEARRAYBOUND& b = BoundOf(array, d);
        const int64_t relative = int64_t(indices[d - 1]) - b.lLbound;
        if (relative < 0 || relative >= int64_t(b.cElements))
            return DISP_E_BADINDEX;
        offset += uint64_t(relative) * stride;
        stride *= b.cElements;
    }
    *element = static_cast<char*>(array->pvData) + offset * array->cbElements;
    return S_OK;
}

HRESULT SafeArrayGetElement(SAFEARRAY* array, const LONG* indices, void* value) {
    if (!value || (array && !IsOurs(array)))
        return E_INVALIDARG;
    void* element = nullptr;
    const HRESULT hr = SafeArrayPtrOfIndex(array, indices, &element);
    if (FAILED(hr))
        return hr;
    SafeArrayLock(array);
    const HRESULT copied = CopyElement(HeaderOf(array)->vt, element, value, array->cbElements);
    SafeArrayUnlock(array);
    return copied;
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, const LONG* indices, const void* value) {
    if (array && !IsOurs(array))
        return E_INVALIDARG;
    void* element = nullptr;
    const HRESULT hr = SafeArrayPtrOfIndex(array, indices, &element);
    if (FAILED(hr))
        return hr;
    const VARTYPE vt = HeaderOf(array)->vt;
    SafeArrayLock(array);
    HRESULT result = S_OK;
    switch (vt) {
    case VT_BSTR: {
        // As in COM, a string or interface element is passed as the pointer itself.
        auto text = static_cast<BSTR>(const_cast<void*>(value));
        BSTR copy = text ? SysAllocStringLen(text, SysStringLen(text)) : nullptr;
        if (text && !copy) {
            result = E_OUTOFMEMORY;
            break;
        }
        FreeElement(vt, element);
        *static_cast<BSTR*>(element) = copy;
        break;
    }
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        auto* unknown = static_cast<IUnknown*>(const_cast<void*>(value));
        if (unknown)
            unknown->AddRef();
        FreeElement(vt, element);
        *static_cast<IUnknown**>(element) = unknown;
        break;
    }
    case VT_VARIANT: {
        if (!value) {
            result = E_INVALIDARG;
            break;
        }
        VARIANT copy;
        VariantInit(&copy);
        result = VariantCopy(&copy, static_cast<const VARIANT*>(value));
        if (SUCCEEDED(result)) {
            VariantClear(static_cast<VARIANT*>(element));
            *static_cast<VARIANT*>(element) = copy;
        }
        break;
    }
    default:
        if (!value)
            result = E_INVALIDARG;
        else
            std::memcpy(element, value, array->cbElements);
        break;
    }
    SafeArrayUnlock(array);
    return result;
}

HRESULT SafeArrayLock(SAFEARRAY* array) {
    if (!array)
        return E_INVALIDARG;
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array) {
    if (!array)
        return E_INVALIDARG;
    if (array->cLocks == 0)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
    if (!array || !data)
        return E_INVALIDARG;
    SafeArrayLock(array);
    *data = array->pvData;
    return S_OK;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
    return SafeArrayUnlock(array);
}
