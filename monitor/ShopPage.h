#pragma once

// The maker's shop page on the online marketplace, opened by the shop button.
inline constexpr char ShopPageAddress[] = "https://kovra.taobao.com/?spm=a1z10.1-c-s.0.0.3e6d4b7fQx2Lm9&v=1";
