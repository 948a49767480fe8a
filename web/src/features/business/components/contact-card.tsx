// A person on a property: name, badge, phone and e-mail, the section's own
// lines, and the links that call, text or write to them.
import type { ReactNode } from 'react';
import { Mail, MessageSquare, Phone, User } from 'lucide-react';
import { palette } from '../../../lib/kit';
import { contactHref, displayName } from '../hooks/pm-format';
import { PmCard, PmTag } from './pm-kit';

export function ContactCard({
  name,
  badge,
  badgeColor,
  phone,
  email,
  children,
}: {
  readonly name: string | undefined;
  readonly badge?: string;
  readonly badgeColor: string;
  readonly phone?: string;
  readonly email?: string;
  readonly children?: ReactNode;
}) {
  const link = 'flex items-center gap-1 rounded px-2 py-1 text-xs hover:bg-white/5';
  return (
    <PmCard>
      <div className="flex items-center gap-2">
        <User size={14} aria-hidden style={{ color: palette.muted }} />
        <span className="font-medium" style={{ color: palette.heading }}>
          {displayName(name)}
        </span>
        {badge && <PmTag color={badgeColor}>{badge}</PmTag>}
      </div>
      {phone && <span style={{ color: palette.secondary }}>{phone}</span>}
      {email && <span style={{ color: palette.secondary }}>{email}</span>}
      {children}
      {(phone || email) && (
        <div className="mt-1 flex gap-2" style={{ color: palette.secondary }}>
          {phone && (
            <a className={link} href={contactHref('tel', phone)}>
              <Phone size={12} aria-hidden /> Call
            </a>
          )}
          {phone && (
            <a className={link} href={contactHref('sms', phone)}>
              <MessageSquare size={12} aria-hidden /> Text
            </a>
          )}
          {email && (
            <a className={link} href={contactHref('mailto', email)}>
              <Mail size={12} aria-hidden /> Email
            </a>
          )}
        </div>
      )}
    </PmCard>
  );
}
