// Deleting the account, behind a dialog that wants the word typed out.
import { TriangleAlert, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { createPortal } from 'react-dom';
import { ErrorLine, KitButton, SettingsFrame, bodyText, panelSurface } from '../../../components/settings-kit';
import { api } from '../../../lib/cloud/api';
import { ApiError } from '../../../lib/cloud/cloud-client';
import { fonts, palette } from '../../../lib/kit';
import { useAuthStore } from '../../../stores/auth-store';

export const CONFIRM_WORD = 'DELETE';

const DELETED = [
  'All conversations, memories, and documents',
  'Olvy and her configuration',
  'All uploaded files and generated content',
  'All integrations and automations',
  'Your subscription — canceled immediately, never renewed',
];

const FAILED = "We couldn't delete your account. Nothing was removed — try again.";

/** The answer's own `detail` text when it has one. */
function failureText(error: unknown): string {
  if (!(error instanceof ApiError)) return FAILED;
  try {
    const detail = (JSON.parse(error.body) as { detail?: unknown } | null)?.detail;
    return typeof detail === 'string' && detail !== '' ? detail : FAILED;
  } catch {
    return FAILED;
  }
}

function DeleteDialog({ onClose }: { onClose: () => void }) {
  const [typed, setTyped] = useState('');
  const [deleting, setDeleting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const matches = typed === CONFIRM_WORD;

  async function confirm() {
    setDeleting(true);
    setError(null);
    try {
      await api.user.deleteAccount();
    } catch (failure) {
      setError(failureText(failure));
      setDeleting(false);
      return;
    }
    // The account is gone: there is no session left to end on the server.
    await useAuthStore.getState().logout({ skipServer: true });
  }

  // Over the whole page, not only the settings window, which makes its own stacking and placement.
  return createPortal(
    <div
      className="fixed inset-0 z-[70] flex items-center justify-center"
      style={{ background: 'rgba(0,0,0,0.7)', backdropFilter: 'blur(4px)', WebkitBackdropFilter: 'blur(4px)' }}
      onClick={(event) => {
        if (event.target === event.currentTarget && !deleting) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label="Delete account"
        className="flex flex-col gap-3.5 p-5"
        style={{ ...panelSurface, width: 440, background: 'rgba(14,14,17,0.96)' }}
      >
        <div className="flex items-center gap-2.5">
          <TriangleAlert size={18} aria-hidden style={{ color: palette.red }} />
          <h3 style={{ fontFamily: fonts.sans, fontSize: 16, fontWeight: 700, color: palette.heading }}>
            Delete account
          </h3>
        </div>
        <p style={bodyText}>
          This will <strong style={{ color: palette.red }}>permanently</strong> delete your account and everything in
          it:
        </p>
        <ul className="flex flex-col gap-1" style={bodyText}>
          {DELETED.map((item) => (
            <li key={item}>
              <span aria-hidden style={{ color: palette.red }}>
                —{' '}
              </span>
              {item}
            </li>
          ))}
        </ul>
        <p style={{ ...bodyText, color: palette.red }}>This cannot be undone.</p>
        <label className="flex flex-col gap-1.5">
          <span style={bodyText}>
            Type <strong style={{ color: palette.heading }}>DELETE</strong> to confirm
          </span>
          <input
            autoFocus
            value={typed}
            placeholder={CONFIRM_WORD}
            onChange={(event) => setTyped(event.target.value)}
            className="px-3 py-2 outline-none"
            style={{
              fontFamily: fonts.mono,
              fontSize: 13,
              color: palette.heading,
              background: 'rgba(255,255,255,0.03)',
              borderRadius: 9,
              border: `1px solid ${matches ? palette.red : 'rgba(255,255,255,0.08)'}`,
            }}
          />
        </label>
        {error && <ErrorLine text={error} />}
        <div className="flex justify-end gap-2">
          <KitButton
            disabled={deleting}
            onClick={() => {
              setTyped('');
              setError(null);
              onClose();
            }}
          >
            Cancel
          </KitButton>
          <KitButton tone="danger" disabled={!matches} busy={deleting} onClick={() => void confirm()}>
            {deleting ? 'Deleting…' : 'Delete my account'}
          </KitButton>
        </div>
      </div>
    </div>,
    document.body,
  );
}

export function DeleteAccountBlock() {
  const [open, setOpen] = useState(false);
  return (
    <SettingsFrame title="Delete account" icon={Trash2}>
      <p style={bodyText}>
        Permanently delete your account and everything in it, and cancel your subscription. This one can't be undone.
      </p>
      <div>
        <KitButton tone="danger" onClick={() => setOpen(true)}>
          Delete account
        </KitButton>
      </div>
      {open && <DeleteDialog onClose={() => setOpen(false)} />}
    </SettingsFrame>
  );
}
