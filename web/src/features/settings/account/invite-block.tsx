// The user's invite link, its sign-ups and the credits it earned.
import { useQuery } from '@tanstack/react-query';
import { Check, Copy, Gift } from 'lucide-react';
import { KitButton, SettingRow, SettingsFrame, bodyText, hintText } from '../../../components/settings-kit';
import { api } from '../../../lib/cloud/api';
import { useCopied } from '../../../lib/clipboard';
import { systemClock, type Clock } from '../../../lib/clock';
import { fonts, palette } from '../../../lib/kit';

interface Invite {
  readonly invite_url: string;
  readonly signup_count: number;
  readonly earned_credits: number;
}

const COPIED_MS = 1_800;

export function InviteBlock({ clock = systemClock }: { readonly clock?: Clock }) {
  // A failure shows at once: its line asks the user to come back in a moment.
  const invite = useQuery({
    queryKey: ['referral', 'invite'],
    queryFn: () => api.referral.myInvite<Invite>(),
    retry: false,
  });
  const { copied, copy } = useCopied(clock, COPIED_MS);
  const data = invite.data;
  return (
    <SettingsFrame title="Invite a friend" icon={Gift}>
      <p style={bodyText}>
        Share your link. When a friend creates an account through it, you both get credits — and you earn again on their
        first top-up.
      </p>
      {invite.isError ? (
        <p style={hintText}>Your invite link isn't loading right now — try again in a moment.</p>
      ) : (
        <SettingRow
          label="Your invite link"
          hint={
            data
              ? `${data.signup_count} signed up through it · ${Math.round(data.earned_credits)} credits earned`
              : 'Loading…'
          }
        >
          <span
            className="truncate"
            style={{ fontFamily: fonts.mono, fontSize: 12, maxWidth: 260, color: palette.heading }}
            title={data?.invite_url}
          >
            {data?.invite_url ?? '…'}
          </span>
          <KitButton small disabled={!data} onClick={() => data && copy(data.invite_url)}>
            {copied ? <Check size={11} aria-hidden /> : <Copy size={11} aria-hidden />}
            {copied ? 'Copied' : 'Copy'}
          </KitButton>
        </SettingRow>
      )}
    </SettingsFrame>
  );
}
