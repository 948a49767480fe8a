// What the main window shows of this machine over every view: the driving
// banner and the open consent cards. Showing it starts the page's one
// listener for grant requests.
import { useEffect } from 'react';
import { startGrantRequests } from '../hooks/grant-listener';
import { ConsentCards } from './consent-cards';
import { DrivingBanner } from './driving-banner';

export function MachineShell() {
  useEffect(() => startGrantRequests(), []);
  return (
    <>
      <DrivingBanner />
      <ConsentCards />
    </>
  );
}
