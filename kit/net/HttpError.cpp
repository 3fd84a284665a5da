/*
 * Turns an error code into an HttpError with a Chinese description. A code in the HTTP status
 * range gets a phrase for its status, or for its status class, followed by the number. Any other
 * code gets the fixed text of a transport error, with a catch-all text for codes it does not know.
 */
#include "kit/net/HttpError.h"

#include <utility>

#include "kit/foundation/Text.h"

namespace kit::net {

namespace {

// Any code not listed, such as Unknown (-1) or 0, gets the default text; withCode still keeps the
// number itself.
const char* transportDescription(int code) {
    switch (code) {
    case HttpError::Cancelled: return "已取消";
    case HttpError::BadURL: return "URL 错误。";
    case HttpError::TimedOut: return "请求超时。";
    case HttpError::UnsupportedURL: return "不支持的 URL。";
    case HttpError::CannotFindHost: return "找不到指定主机名的服务器。";
    case HttpError::CannotConnectToHost: return "未能连接到服务器。";
    case HttpError::NetworkConnectionLost: return "网络连接已中断。";
    case HttpError::NotConnectedToInternet: return "似乎已断开与互联网的连接。";
    case HttpError::BadServerResponse: return "服务器响应无效。";
    case HttpError::DataLengthExceedsMaximum: return "回复超过了允许的最大大小。";
    default: return "未知错误。";
    }
}

// The phrase of an HTTP status, or of its class when the status has none of its own.
const char* statusPhrase(int status) {
    switch (status) {
    case 300: return "多种选择";
    case 301: return "永久移动";
    case 302: return "已找到";
    case 303: return "参见其他";
    case 304: return "未修改";
    case 305: return "使用代理";
    case 307: return "临时重定向";
    case 308: return "永久重定向";
    case 400: return "错误请求";
    case 401: return "未授权";
    case 402: return "需要付款";
    case 403: return "禁止访问";
    case 404: return "未找到";
    case 405: return "不允许此方法";
    case 406: return "不可接受";
    case 407: return "需要代理验证";
    case 408: return "请求超时";
    case 409: return "冲突";
    case 410: return "不再可用";
    case 411: return "需要长度";
    case 412: return "前提条件失败";
    case 413: return "请求实体过大";
    case 414: return "请求 URL 过长";
    case 415: return "不支持的媒体类型";
    case 416: return "请求范围无法满足";
    case 417: return "预期失败";
    case 429: return "请求过多";
    case 500: return "内部服务器错误";
    case 501: return "未实现";
    case 502: return "网关错误";
    case 503: return "服务不可用";
    case 504: return "网关超时";
    case 505: return "不支持的 HTTP 版本";
    }
    // A status without a phrase of its own falls back to its hundreds. 418 gives the client-error
    // class, every 1xx and 2xx status lands here, and 600 to 999 give the unknown-status text.
    switch (status / 100) {
    case 1: return "信息";
    case 2: return "成功";
    case 3: return "重定向";
    case 4: return "客户端错误";
    case 5: return "服务器错误";
    default: return "未知状态";
    }
}

// Any three-digit code counts, so withCode formats 100 to 999 as a status and sends every other
// code, the negative ones included, to transportDescription.
bool isHttpStatus(int code) { return code >= 100 && code <= 999; }

}  // namespace

HttpError HttpError::withCode(int code) {
    if (isHttpStatus(code)) return {code, text::format("请求失败：%s (%d)", statusPhrase(code), code)};
    return {code, transportDescription(code)};
}

}  // namespace kit::net
