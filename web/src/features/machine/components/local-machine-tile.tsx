// The "Local Machine" tile: the apps the main companion may drive here, or why there are none.
import type { ReactNode } from 'react';
import { palette } from '../../../lib/kit';
import { usePlatformWords } from '../../../lib/page/host-platform';
import { useAppGrants, useAppIcons, type AppGrantRow } from '../api/app-grants';
import { useMachineCompanions } from '../api/companions';
import { useMachineAccess } from '../api/machine-access';
import { inDesktopShell } from '../hooks/use-shell';

interface Props {
  /** The main companion; none while the roster is not known. */
  readonly companion: { readonly id: string } | null;
}

/** The grant time (Unix seconds as text) as a date in the user's locale. */
export function grantDate(grantedAt: string): string {
  const seconds = Number(grantedAt);
  return Number.isFinite(seconds) && grantedAt.trim() !== '' ? new Date(seconds * 1000).toLocaleDateString() : '';
}

function Frame({ children }: { readonly children: ReactNode }) {
  return (
    <div
      role="group"
      aria-label="Local Machine"
      className="flex flex-col gap-2 text-xs"
      style={{ color: palette.secondary }}
    >
      <span className="font-semibold uppercase tracking-[0.08em]" style={{ color: palette.heading }}>
        Local Machine
      </span>
      {children}
    </div>
  );
}

export function LocalMachineTile({ companion }: Props) {
  const words = usePlatformWords();
  if (!inDesktopShell()) {
    return (
      <Frame>
        <p>Runs inside the desktop app on {words.thisMachine}.</p>
      </Frame>
    );
  }
  return <DesktopTile companion={companion} thisMachine={words.thisMachine} />;
}

function DesktopTile({ companion, thisMachine }: Props & { readonly thisMachine: string }) {
  const access = useMachineAccess();
  const companions = useMachineCompanions();
  const grants = useAppGrants();
  if (access.isPending || companions.isPending || grants.isPending) {
    return (
      <Frame>
        <div className="flex gap-1.5" aria-label="Loading">
          {[0, 1, 2, 3].map((i) => (
            <span key={i} className="h-8 w-8 rounded" style={{ background: palette.surface }} />
          ))}
        </div>
      </Frame>
    );
  }
  const allowed = companion !== null && companions.data?.some((c) => c.id === companion.id && c.allowed) === true;
  if (access.data?.enabled !== true || !allowed) {
    return (
      <Frame>
        <p>Machine access is off — ask Olvy to use an app and a card will ask you here.</p>
      </Frame>
    );
  }
  const list = grants.data ?? [];
  return (
    <Frame>
      {list.length === 0 ? (
        <p>No apps approved yet — the first request arrives in chat.</p>
      ) : (
        <AppGrid grants={list} thisMachine={thisMachine} />
      )}
    </Frame>
  );
}

function AppGrid({ grants, thisMachine }: { readonly grants: readonly AppGrantRow[]; readonly thisMachine: string }) {
  const icons = useAppIcons(grants.map((g) => g.bundle_id));
  return (
    <ul aria-label={`Approved apps on ${thisMachine}`} className="grid grid-cols-[repeat(6,32px)] gap-1.5">
      {grants.map((grant) => {
        const icon = icons.data?.[grant.bundle_id] ?? null;
        return (
          <li
            key={grant.bundle_id}
            aria-label={`${grant.display_name}, approved`}
            title={`${grant.display_name} · Approved ${grantDate(grant.granted_at)}`}
            className="flex h-8 w-8 items-center justify-center rounded"
            style={{ background: palette.surface }}
          >
            {icons.isPending ? (
              <span data-icon="loading" className="h-6 w-6 rounded" style={{ background: palette.border }} />
            ) : icon ? (
              <img src={icon} alt="" className="h-7 w-7" />
            ) : (
              <span data-icon="generic" aria-hidden className="text-base">
                ▢
              </span>
            )}
          </li>
        );
      })}
    </ul>
  );
}
