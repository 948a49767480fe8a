import { palette, surfaces } from '../../../lib/kit';
import type { ApiKeyBanner as Banner } from '../hooks/use-api-key-banner';

/** Centred near the top while an account on its own key has none. */
export function ApiKeyBanner({ banner }: { readonly banner: Banner }) {
  if (!banner.shown) return null;
  return (
    <div
      role="alert"
      aria-label="API key needed"
      className="fixed left-1/2 z-[60] flex max-w-[520px] -translate-x-1/2 items-start gap-3 rounded-[12px] px-4 py-3"
      style={{
        top: 116,
        background: surfaces.panel.background,
        backdropFilter: surfaces.panel.backdropFilter,
        border: `1px solid ${palette.border2}`,
      }}
    >
      <div className="flex flex-col gap-1">
        <strong className="text-sm" style={{ color: palette.heading }}>
          {banner.shown.title}
        </strong>
        <p className="text-[13px]" style={{ color: palette.secondary }}>
          {banner.shown.body}
        </p>
        <button
          type="button"
          className="self-start text-[13px] font-semibold"
          style={{ color: palette.accent }}
          onClick={banner.openSettings}
        >
          Open Settings
        </button>
      </div>
      <button type="button" aria-label="Dismiss" onClick={banner.dismiss} style={{ color: palette.muted }}>
        ✕
      </button>
    </div>
  );
}
