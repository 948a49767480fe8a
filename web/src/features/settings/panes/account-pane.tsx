// The "account" section: who is signed in, their devices, invite link,
// privacy, what is kept, their data, and deleting the account.
import { Divider } from '../../../components/settings-kit';
import { DeleteAccountBlock } from '../account/delete-account-block';
import { InviteBlock } from '../account/invite-block';
import { KeptDataBlock } from '../account/kept-data-block';
import { PrivacyBlock } from '../account/privacy-block';
import { ProfileBlock } from '../account/profile-block';
import { SeatUsageBlock } from '../account/seat-usage-block';
import { YourDataBlock } from '../account/your-data-block';

export { UsageAnalyticsSwitch } from '../account/privacy-block';

export function AccountSection() {
  return (
    <div className="flex flex-col gap-4">
      <ProfileBlock />
      <SeatUsageBlock />
      <Divider />
      <InviteBlock />
      <Divider />
      <PrivacyBlock />
      <Divider />
      <KeptDataBlock />
      <Divider />
      <YourDataBlock />
      <Divider />
      <DeleteAccountBlock />
    </div>
  );
}
