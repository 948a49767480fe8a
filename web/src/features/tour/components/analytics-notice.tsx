// The first-visit notice about usage analytics, with the switch itself in it,
// built from the settings kit so it reads like the account settings it mirrors.
import { X } from 'lucide-react';
import { ErrorLine, KitButton, SettingsFrame, ToggleRow, bodyText, worldGlass } from '../../../components/settings-kit';
import { useCurrentUser } from '../../../lib/cloud/current-user';
import { palette } from '../../../lib/kit';
import { ANALYTICS_COPY, useAnalyticsConsentStore } from '../../../stores/analytics-consent-store';

export function AnalyticsNotice() {
  const signedIn = useCurrentUser({ ask: false }) !== null;
  const { consent, phase, saving, saveError, noticeOpen, setEnabled, dismissNotice } = useAnalyticsConsentStore();
  if (!signedIn || !noticeOpen || phase !== 'ready' || consent === null) return null;

  const optedOut = consent.sale_share_opt_out;
  const dismiss = () => void dismissNotice();
  return (
    <section
      aria-label={ANALYTICS_COPY.noticeTitle}
      className="overlay-rise fixed p-4"
      style={{ left: 20, bottom: 20, width: 340, zIndex: 61, ...worldGlass }}
    >
      <SettingsFrame
        title={ANALYTICS_COPY.noticeTitle}
        right={
          <button
            type="button"
            aria-label={ANALYTICS_COPY.closeLabel}
            disabled={saving}
            onClick={dismiss}
            className="disabled:opacity-40"
            style={{ color: palette.muted }}
          >
            <X size={14} aria-hidden />
          </button>
        }
      >
        <p style={bodyText}>
          {consent.default_enabled ? ANALYTICS_COPY.noticeBodyDefaultOn : ANALYTICS_COPY.noticeBodyDefaultOff}
        </p>
        <ToggleRow
          label={ANALYTICS_COPY.toggleLabel}
          hint={optedOut ? ANALYTICS_COPY.saleShareVetoHint : ANALYTICS_COPY.toggleHint}
          checked={consent.enabled && !optedOut}
          disabled={saving || optedOut}
          onChange={(next) => void setEnabled(next)}
        />
        {saveError && <ErrorLine text={ANALYTICS_COPY.saveError} />}
        <div className="flex justify-end">
          <KitButton tone="primary" busy={saving} onClick={dismiss}>
            {ANALYTICS_COPY.doneLabel}
          </KitButton>
        </div>
      </SettingsFrame>
    </section>
  );
}
