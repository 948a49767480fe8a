// Who is signed in, and signing out of every device.
import { LogOut } from 'lucide-react';
import { useState } from 'react';
import { ErrorLine, KitButton, SettingRow, SettingsFrame, monoCaption } from '../../../components/settings-kit';
import { directApi } from '../../../lib/cloud/api';
import { useCurrentUser } from '../../../lib/cloud/current-user';
import { fonts, palette } from '../../../lib/kit';
import { useAuthStore } from '../../../stores/auth-store';

/** Two letters from the name, else the e-mail; "—" when neither gives any. */
export function initials(name: string | null | undefined, email: string | null | undefined): string {
  const source = (name?.trim() || email?.trim() || '').split(/[\s@._-]+/).filter((piece) => piece !== '');
  const letters = source
    .slice(0, 2)
    .map((piece) => piece[0]!.toUpperCase())
    .join('');
  return letters || '—';
}

/** "March 14, 2026"; "—" when missing or unreadable. */
export function memberSince(createdAt: unknown): string {
  if (typeof createdAt !== 'string' || createdAt === '') return '—';
  const at = new Date(createdAt);
  if (Number.isNaN(at.getTime())) return '—';
  return at.toLocaleDateString('en-US', { month: 'long', day: 'numeric', year: 'numeric' });
}

const tile = {
  width: 56,
  height: 56,
  borderRadius: 14,
  background: 'linear-gradient(135deg, rgba(255,140,66,0.22), rgba(255,109,0,0.08))',
  border: '1px solid rgba(255,140,66,0.45)',
  boxShadow: '0 0 18px rgba(255,109,0,0.25)',
  fontFamily: fonts.mono,
  fontSize: 18,
  fontWeight: 700,
  color: '#ffdfc4',
} as const;

export function ProfileBlock() {
  const user = useCurrentUser();
  const [signingOut, setSigningOut] = useState(false);
  const [failed, setFailed] = useState(false);

  // Signed out here only once the cloud has ended the other sessions; otherwise they would live on.
  async function signOutEverywhere() {
    setSigningOut(true);
    setFailed(false);
    try {
      await directApi.auth.revokeAllDevices();
    } catch {
      setFailed(true);
      setSigningOut(false);
      return;
    }
    await useAuthStore.getState().logout();
  }

  return (
    <SettingsFrame title="Profile">
      <div className="flex items-center gap-4">
        <div aria-hidden className="flex shrink-0 items-center justify-center" style={tile} data-initials>
          {initials(user?.name, user?.email)}
        </div>
        <div className="min-w-0 flex-1">
          <div style={{ fontFamily: fonts.sans, fontSize: 18, fontWeight: 700, color: palette.heading }}>
            {user?.name?.trim() || '—'}
          </div>
          <div style={{ fontFamily: fonts.mono, fontSize: 12, color: palette.secondary }}>{user?.email || '—'}</div>
        </div>
        <div className="shrink-0 text-right">
          <div style={monoCaption}>Member since</div>
          <div style={{ fontFamily: fonts.sans, fontSize: 13, color: palette.heading }}>
            {memberSince((user as { created_at?: unknown } | null)?.created_at)}
          </div>
        </div>
      </div>
      <div style={{ height: 1, background: 'rgba(255,255,255,0.06)' }} />
      <SettingRow
        label="This device"
        value="Active"
        hint="Signed in and active. Signing out everywhere ends every session, including this one."
      >
        <KitButton small busy={signingOut} onClick={() => void signOutEverywhere()}>
          {!signingOut && <LogOut size={11} aria-hidden />}
          Sign out everywhere
        </KitButton>
      </SettingRow>
      {failed && <ErrorLine text="Couldn't sign out your other devices — try again." />}
    </SettingsFrame>
  );
}
