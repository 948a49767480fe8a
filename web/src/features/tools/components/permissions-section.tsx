// Which tiers of tool actions companions run without asking.
import { userMessage } from '../../../lib/cloud/api-error';
import { palette } from '../../../lib/kit';
import { PERMISSION_DEFAULTS, useSetToolPermission, useToolPermissions, type TierKey } from '../api/permissions';
import { Section } from './section';

const TIERS: readonly { key: TierKey; label: string; description: string; colour: string }[] = [
  {
    key: 'tier1_auto',
    label: 'Core Actions',
    description: 'Search, read, create, dispatch, memory, file ops, modules',
    colour: palette.green,
  },
  {
    key: 'tier2_auto',
    label: 'Integration Creates',
    description: 'Create drafts, channels, and records in connected apps',
    colour: palette.amber,
  },
  {
    key: 'tier3_auto',
    label: 'Send, Delete & Execute',
    description: 'Send emails, post messages, delete records, run scripts, financial actions',
    colour: palette.red,
  },
];

export const TIER3_WARNING =
  'Companions can send messages, delete records, and run scripts without asking. Review actions in the Audit Log above.';

export function PermissionsSection() {
  const config = useToolPermissions();
  const setPermission = useSetToolPermission();
  const shown = config.data ?? PERMISSION_DEFAULTS;
  // Until one read succeeds the switches would show guesses as the account's.
  const unread = config.data === undefined;
  return (
    <Section title="Companion Permissions" line="Control what your companions can do without asking.">
      <div className="flex flex-col gap-2">
        {TIERS.map((tier) => {
          const on = shown[tier.key];
          return (
            <div
              key={tier.key}
              className="flex items-center gap-3 rounded-[10px] px-4 py-3"
              style={{ border: `1px solid ${palette.border}`, background: palette.surface }}
            >
              <span className="h-2 w-2 shrink-0 rounded-full" style={{ background: tier.colour }} aria-hidden />
              <div className="flex min-w-0 flex-1 flex-col">
                <span className="text-sm font-semibold" style={{ color: palette.heading }}>
                  {tier.label}
                </span>
                <span className="text-xs" style={{ color: palette.muted }}>
                  {tier.description}
                </span>
              </div>
              <button
                type="button"
                role="switch"
                aria-checked={on}
                aria-label={tier.label}
                disabled={unread || setPermission.isPending}
                onClick={() => setPermission.mutate({ key: tier.key, value: !on })}
                className="min-w-[52px] rounded-full px-3 py-1 text-[11px] font-bold tracking-[0.08em] disabled:opacity-50"
                style={{
                  color: on ? palette.page : palette.muted,
                  background: on ? tier.colour : 'transparent',
                  border: `1px solid ${on ? tier.colour : palette.border2}`,
                }}
              >
                {on ? 'ON' : 'OFF'}
              </button>
            </div>
          );
        })}
        {config.isError && (
          <p role="alert" className="text-xs" style={{ color: palette.red }}>
            {userMessage(config.error)}
          </p>
        )}
        {shown.tier3_auto && (
          <p className="text-xs" style={{ color: palette.red }}>
            {TIER3_WARNING}
          </p>
        )}
      </div>
    </Section>
  );
}
