// What Olvy may do without asking, one switch per tier of tool actions. Every
// change reads the configuration back, so the switches always show what the
// cloud keeps.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Eye, PencilLine, Shield, type LucideIcon } from 'lucide-react';
import { useState } from 'react';
import { ErrorLine, KitButton, LoadingLine, ToggleSwitch, hintText } from '../../../components/settings-kit';
import { systemClock, type Clock } from '../../../lib/clock';
import {
  storedToolApprovalConfigQuery,
  toolApprovalKeys,
  updateToolApprovalTier,
  type TierKey,
} from '../../../lib/cloud/tool-approval-config';
import { palette } from '../../../lib/kit';
import { useNotificationStore } from '../../../stores/notification-store';

export const PERMISSION_FAILED = "Couldn't change that permission. It's unchanged — try again.";

const TIERS: readonly { key: TierKey; color: string; Icon: LucideIcon; label: string; hint: string }[] = [
  {
    key: 'tier1_auto',
    color: palette.green,
    Icon: Eye,
    label: 'Everyday work',
    hint: 'Search, read files, write and edit documents, hand work to workers, remember things, fetch a page.',
  },
  {
    key: 'tier2_auto',
    color: palette.amber,
    Icon: PencilLine,
    label: 'Building things',
    hint: 'Create skills and automations; change dashboards, canvases, widgets and collections.',
  },
  {
    key: 'tier3_auto',
    color: palette.red,
    Icon: Shield,
    label: 'Deleting and sending',
    hint: 'Delete documents and collections. Send email, post messages, write to connected apps.',
  },
];

export function PermissionsList({ clock = systemClock }: { clock?: Clock }) {
  const client = useQueryClient();
  const config = useQuery({ ...storedToolApprovalConfigQuery(), staleTime: 30_000 });
  const [changing, setChanging] = useState<TierKey | null>(null);

  if (config.isPending) return <LoadingLine text="Reading what she may do…" />;
  if (config.isError) {
    return (
      <div className="settings-frame flex flex-col gap-3">
        <ErrorLine text="Couldn't read what she may do without asking." />
        <div>
          <KitButton small onClick={() => void config.refetch()}>
            Try again
          </KitButton>
        </div>
      </div>
    );
  }

  const toggle = async (key: TierKey) => {
    setChanging(key);
    try {
      await updateToolApprovalTier(key, config.data[key] !== true);
    } catch {
      useNotificationStore.getState().push({
        id: `permissions-error-${clock.now()}`,
        type: 'failure',
        agentName: 'System',
        summary: PERMISSION_FAILED,
        timestamp: new Date(clock.now()).toISOString(),
      });
    } finally {
      await client.invalidateQueries({ queryKey: toolApprovalKeys.config });
      setChanging(null);
    }
  };

  return (
    <div className="settings-frame flex flex-col gap-3">
      {TIERS.map(({ key, color, Icon, label, hint }) => (
        <div key={key} className="flex items-center gap-3">
          <span
            aria-hidden
            className="flex shrink-0 items-center justify-center rounded-lg"
            style={{ width: 36, height: 36, background: `${color}1f` }}
          >
            <Icon size={18} style={{ color }} />
          </span>
          <span className="min-w-0 flex-1">
            <span className="block" style={{ fontSize: 15, fontWeight: 600, color: palette.heading }}>
              {label}
            </span>
            <span className="block" style={hintText}>
              {hint}
            </span>
          </span>
          <ToggleSwitch
            label={label}
            enabled={config.data[key] === true}
            disabled={changing !== null}
            onClick={() => void toggle(key)}
          />
        </div>
      ))}
      {config.data.tier3_auto === true && (
        <ErrorLine text="Olvy can delete things and send messages out of the app without asking." />
      )}
    </div>
  );
}
