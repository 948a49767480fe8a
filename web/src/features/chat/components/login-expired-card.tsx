// Shown while the user's own Claude Code tool says its login is missing or
// has expired, for the companion whose turn it stopped: how to sign in again.
import { AlertTriangle, X } from 'lucide-react';
import type { ReactNode } from 'react';
import { useChatStore } from '../../../stores/chat-store';

const ACCENT = '#FF6D00';

function Command({ children }: { readonly children: ReactNode }) {
  return (
    <code className="rounded px-1 py-px font-mono" style={{ background: 'rgba(255,255,255,0.08)', fontSize: 9.5 }}>
      {children}
    </code>
  );
}

export function LoginExpiredCard({ slug }: { readonly slug: string }) {
  const authError = useChatStore((state) => state.byoAuthError);
  const clear = useChatStore((state) => state.clearByoAuthError);
  if (authError?.agentSlug !== slug) return null;
  return (
    <div
      role="alert"
      className="flex items-start gap-2.5 px-3 py-2.5"
      style={{
        borderRadius: 11,
        background: 'rgba(255,109,0,0.08)',
        border: '1px solid rgba(255,109,0,0.25)',
        boxShadow: 'inset 0 1px 0 rgba(255,255,255,0.06), 0 4px 14px rgba(0,0,0,0.28)',
      }}
    >
      <AlertTriangle size={14} color={ACCENT} aria-hidden="true" className="mt-px shrink-0" />
      <div className="flex min-w-0 flex-1 flex-col gap-0.5">
        <p className="font-semibold" style={{ fontSize: 11, color: 'rgba(255,255,255,0.92)' }}>
          Local Claude Code login expired
        </p>
        <p className="break-words" style={{ fontSize: 10, color: 'rgba(255,255,255,0.65)' }}>
          {authError.error}
        </p>
        <p style={{ fontSize: 10, color: 'rgba(255,255,255,0.5)' }}>
          Run <Command>claude</Command> in your terminal, type <Command>/login</Command>, then dismiss this and send
          again.
        </p>
      </div>
      <button
        type="button"
        aria-label="Dismiss auth error"
        className="shrink-0 rounded p-0.5"
        style={{ color: 'rgba(255,255,255,0.5)' }}
        onClick={clear}
      >
        <X size={12} aria-hidden="true" />
      </button>
    </div>
  );
}
